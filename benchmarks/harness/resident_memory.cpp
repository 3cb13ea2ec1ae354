#include "benchmarks/harness/resident_memory.h"

#include "tests/support/sandbox.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

/// A line of /proc/self/status such as "VmHWM:     1234 kB".
long status_kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

} // namespace

void ResidentMemory::reset_peak() {
    // "5" starts the peak of the resident set again from its present size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

long ResidentMemory::current_kib() { return status_kib("VmRSS"); }

long ResidentMemory::peak_kib() { return status_kib("VmHWM"); }

long program_peak_kib(const std::vector<std::string>& arguments) {
    // The kernel counts in a child's peak what the process that started it had resident, up to the child's exec: GNU
    // time, which is small, starts the program and tells the program's own peak.
    const std::filesystem::path told = std::filesystem::current_path() / "peak.txt";
    std::vector<std::string> timed = {"time", "--format=%M", "--output=" + told.string()};
    timed.insert(timed.end(), arguments.begin(), arguments.end());
    if (run_program(timed).exit_code != 0)
        return -1;
    std::ifstream figure(told);
    long kib = -1;
    figure >> kib;
    return kib;
}
