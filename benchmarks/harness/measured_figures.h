// Figures that a benchmark measures itself rather than through the harness's iterations.
#pragma once

#include "benchmarks/harness/comparison.h"

#include <chrono>
#include <functional>
#include <string>

double seconds_since(std::chrono::steady_clock::time_point start);

/// A figure measured once, however often the harness asks, and told beside the ratios as "AREA WHAT takes N s"; a
/// figure below zero fails the case.
Comparison::Side measured_once(std::string area, std::string what, std::function<double()> measure);
