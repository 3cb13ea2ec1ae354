// The tick clock of the main thread, and time-outs measured on it.
#pragma once

#include "framework/runtime/flags.h"

#include <cstdint>

/// Sixtieths of a second from a monotonic clock. The count wraps: compare differences, never two ticks.
using Ticks = std::uint32_t;

inline constexpr Ticks ticks_per_second = 60;
inline constexpr Ticks ticks_per_tenth = 6;

constexpr bool tick_reached(Ticks now, Ticks moment) { return static_cast<std::int32_t>(now - moment) >= 0; }

/// Never 0.
Ticks SHTickCount();
std::uint64_t monotonic_milliseconds();
void SHWaitTicks(int ticks);

/// While one lives the ticks stand still, except that advance() and SHWaitTicks move them, at once.
class ManualTicks {
public:
    explicit ManualTicks(std::uint64_t milliseconds = 1'000'000);
    ~ManualTicks();
    ManualTicks(const ManualTicks&) = delete;
    ManualTicks& operator=(const ManualTicks&) = delete;

    void advance(std::uint64_t milliseconds);
};

struct Timeout {
    Ticks start = 0; ///< 0: not started
    Ticks interval = 0;
    int last_tenths = -1; ///< the elapsed time at the last SHTimeoutChanges
};

enum class TimeoutChange {
    None = 0,
    Tenths = 0x01,
    Seconds = 0x02,
    Minutes = 0x04,
    Hours = 0x08,
    Days = 0x10,
    JustStarted = 0x20,
    Running = 0x40
};
FLAG_ENUM(TimeoutChange);

void SHTimeoutStart(Timeout& timeout, int tenths);
void SHTimeoutRestart(Timeout& timeout);
/// False for one that was never started.
bool SHTimeoutExpired(const Timeout& timeout);
/// In tenths of a second.
int SHTimeoutElapsed(const Timeout& timeout);
/// In tenths of a second; 0 once expired.
int SHTimeoutRemaining(const Timeout& timeout);
/// Which units of the elapsed time have changed since the last call: what a count-down has to draw again.
TimeoutChange SHTimeoutChanges(Timeout& timeout, int* elapsed_tenths = nullptr);
