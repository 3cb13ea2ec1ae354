// Figures that a benchmark measures itself rather than through the harness's iterations.
#pragma once

#include "benchmarks/harness/comparison.h"

#include <chrono>
#include <functional>
#include <string>

double seconds_since(std::chrono::steady_clock::time_point start);

/// The lowest of that many figures, which a busy machine disturbs least; below zero when any run failed.
double fastest_of(int runs, const std::function<double()>& measure);

/// What a figure measured once counts.
enum class FigureUnit { Seconds, Kibibytes, Waits };

/// A figure measured once, however often the harness asks, and told beside the ratios as "AREA WHAT takes N s" (or
/// "needs N MiB" for memory, "waits N times" for the round trips to a server); a figure below zero fails the case.
Comparison::Side measured_once(std::string area, std::string what, std::function<double()> measure,
                               FigureUnit unit = FigureUnit::Seconds);
