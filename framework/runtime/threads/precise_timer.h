// Timers that run on a thread of their own, which wakes every 10 ms: for polling a device.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

/// Its procedure runs on the timer thread under the timer lock, so it must never wait for the main thread.
/// A timer that is destroyed is removed.
struct PreciseTimer {
    using Proc = std::function<void(PreciseTimer&)>;

    PreciseTimer() = default;
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;
    ~PreciseTimer();

    Proc procedure;
    std::chrono::microseconds interval{};
    std::chrono::nanoseconds remaining{};
};

/// The first timer starts the thread by itself; it is joined when the program ends.
void SHTimerThreadStart();

/// No timer runs until the next start.
void SHTimerThreadStop();

/// A timer fires at most once per pass, however short its interval. Adding it again starts it afresh.
void SHPreciseTimerAdd(PreciseTimer& timer, std::chrono::microseconds interval, PreciseTimer::Proc procedure);

/// Afterwards the procedure is never called again and, unless it is the caller, is not running.
void SHPreciseTimerRemove(PreciseTimer& timer);

/// One pass over the timers, from any thread.
void SHRunPreciseTimers();

/// Keeps every timer procedure from running; guards what they share with other threads. It can be taken again.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lock_precise_timers();
