/*
 * Keeps only a start point and subtracts it from the present at each reading; an empty start point
 * means not running, and starting again simply moves it.
 */
#include "framework/runtime/threads/stopwatch.h"

using namespace std::chrono_literals;

void SHStopwatchInit(Stopwatch& stopwatch, StopwatchUnit unit) { stopwatch = {.unit = unit}; }

void SHStopwatchStart(Stopwatch& stopwatch) { stopwatch.started = std::chrono::steady_clock::now(); }

std::int64_t SHStopwatchRead(const Stopwatch& stopwatch) {
    if (!stopwatch.started)
        return -1;
    const auto elapsed = std::chrono::steady_clock::now() - *stopwatch.started;
    // Dividing durations drops the fraction: 1999 microseconds read as 1 millisecond.
    return stopwatch.unit == StopwatchUnit::Microseconds ? elapsed / 1us : elapsed / 1ms;
}

std::int64_t SHStopwatchStop(Stopwatch& stopwatch) {
    const std::int64_t elapsed = SHStopwatchRead(stopwatch);
    stopwatch.started.reset();
    return elapsed;
}
