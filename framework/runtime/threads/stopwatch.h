// Elapsed time on the steady clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

enum class StopwatchUnit { Milliseconds, Microseconds };

struct Stopwatch {
    StopwatchUnit unit = StopwatchUnit::Milliseconds;
    std::optional<std::chrono::steady_clock::time_point> started;
};

void SHStopwatchInit(Stopwatch& stopwatch, StopwatchUnit unit);
void SHStopwatchStart(Stopwatch& stopwatch);

/// Both give the time since the start, or -1 when the stopwatch is not running.
std::int64_t SHStopwatchRead(const Stopwatch& stopwatch);
std::int64_t SHStopwatchStop(Stopwatch& stopwatch);
