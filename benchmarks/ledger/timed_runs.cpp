/*
 * Turns a child program's failure into an exception, and a failed timed run into a negative
 * figure.
 */
#include "benchmarks/ledger/timed_runs.h"

#include <stdexcept>

ProgramResult must_run(const std::vector<std::string>& arguments, std::string_view input) {
    ProgramResult result = run_program(arguments, input);
    if (result.exit_code != 0)
        throw std::runtime_error(arguments.front() + ": " + result.errors);
    return result;
}

double mean_seconds(const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    // At least one run precedes the division; runs of 0.4 s stop after the third, at 1.2 s.
    do {
        if (!run())
            return -1;
        ++runs;
    } while (seconds_since(start) < 1.0);
    return seconds_since(start) / runs;
}
