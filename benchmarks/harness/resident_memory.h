// Resident memory as the kernel counts it: this process's, which a benchmark of memory reads in a child process, and
// the peak of another program run to its end.
#pragma once

#include <string>
#include <vector>

/// In KiB; below zero where the kernel does not tell.
struct ResidentMemory {
    /// Starts the peak afresh from what is resident now.
    static void reset_peak();
    static long current_kib();
    static long peak_kib();
};

/// The peak resident memory of the program, in KiB, run to its end without a shell; below zero when it could not be
/// started or failed. It leaves "peak.txt" in the current folder.
long program_peak_kib(const std::vector<std::string>& arguments);
