// What the text import and export benchmarks time with: a folder that outlives the sandboxes, fresh company
// databases, figures measured once a run, and the process's resident memory.
#pragma once

#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/location.h"

#include <filesystem>
#include <functional>
#include <string>

/// The processor time that this process has used, in seconds: beside a real time, it tells how much of it other work
/// on the machine took.
double processor_seconds();

/// A temporary folder named after this process, removed with it; the databases and files of the run live there.
std::filesystem::path run_path(std::string_view name);

/// A run takes longer than the driver lets a step take: this process's drivers no longer time their steps.
void let_steps_take_long();

/// A new database of the preset company, under that name in the run folder; an older one of the name is replaced.
db::Location fresh_preset_database(const std::string& name);

/// The lowest of that many figures, which a busy machine disturbs least; below zero when any run failed.
double fastest_of(int runs, const std::function<double()>& measure);

/// Resident memory of this process, in KiB, as the kernel counts it.
struct ResidentMemory {
    /// Starts the peak afresh from what is resident now.
    static void reset_peak();
    static long current_kib();
    static long peak_kib();
};
