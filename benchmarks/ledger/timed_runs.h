// What the ledger's benchmarks time with: other programs that must succeed, runs repeated for a second, and figures
// measured once a run.
#pragma once

#include "benchmarks/harness/measured_figures.h"
#include "tests/support/sandbox.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// What the program gives; what it writes to its error output is thrown when it fails.
ProgramResult must_run(const std::vector<std::string>& arguments, std::string_view input = {});

/// As many runs as take a second, and their mean; below zero when a run fails. The caller warms the pages first.
double mean_seconds(const std::function<bool()>& run);
