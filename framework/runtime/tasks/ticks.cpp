/*
 * Counts time in ticks of a sixtieth of a second and builds timeouts on them. Every reading goes
 * through monotonic_milliseconds, which takes the steady clock unless a ManualTicks has set a time
 * of its own. A Timeout holds its starting tick and its length, and is judged by the ticks since
 * that start, so SHTimeoutStart must come before the other calls on it.
 */
#include "framework/runtime/tasks/ticks.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr std::int64_t real_time = -1;

// Device threads read the ticks too.
std::atomic<std::int64_t> manual_milliseconds = real_time;

Ticks ticks_since_start(const Timeout& timeout) { return SHTickCount() - timeout.start; }

} // namespace

std::uint64_t monotonic_milliseconds() {
    // Read once into a local, so that a ManualTicks ending on another thread cannot turn the
    // result into -1.
    if (const std::int64_t manual = manual_milliseconds; manual != real_time)
        return manual;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Ticks SHTickCount() {
    // 1000 ms gives 100 * 6 / 10 = 60 ticks; the part below 10 ms is cut off first.
    const auto ticks = static_cast<Ticks>(monotonic_milliseconds() / 10 * 6 / 10);
    // 0 means "never" to its users, so the tick before it lasts twice as long.
    return ticks != 0 ? ticks : ticks - 1;
}

void SHWaitTicks(int ticks) {
    if (ticks <= 0)
        return;
    // One tick gives 16 ms, 60 give 1000. Under manual time the wait moves the clock on and
    // returns at once.
    const std::int64_t milliseconds = std::int64_t{ticks} * 100 / 6;
    if (manual_milliseconds != real_time)
        manual_milliseconds += milliseconds;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ManualTicks::ManualTicks(std::uint64_t milliseconds) { manual_milliseconds = static_cast<std::int64_t>(milliseconds); }
ManualTicks::~ManualTicks() { manual_milliseconds = real_time; }
void ManualTicks::advance(std::uint64_t milliseconds) {
    manual_milliseconds += static_cast<std::int64_t>(milliseconds);
}

void SHTimeoutStart(Timeout& timeout, int tenths) {
    timeout.interval = static_cast<Ticks>(tenths) * ticks_per_tenth;
    SHTimeoutRestart(timeout);
}

void SHTimeoutRestart(Timeout& timeout) {
    timeout.start = SHTickCount();
    timeout.last_tenths = -1;
}

bool SHTimeoutExpired(const Timeout& timeout) {
    // A start of 0 marks a timeout that is not running and never expires. SHTickCount keeps 0 free
    // for this.
    return timeout.start != 0 && ticks_since_start(timeout) >= timeout.interval;
}

int SHTimeoutElapsed(const Timeout& timeout) { return static_cast<int>(ticks_since_start(timeout) / ticks_per_tenth); }

int SHTimeoutRemaining(const Timeout& timeout) {
    const Ticks elapsed = ticks_since_start(timeout);
    // Rounds down: with less than a tenth left this is 0 although the timeout has not expired.
    return elapsed < timeout.interval ? static_cast<int>((timeout.interval - elapsed) / ticks_per_tenth) : 0;
}

TimeoutChange SHTimeoutChanges(Timeout& timeout, int* elapsed_tenths) {
    int now = SHTimeoutElapsed(timeout);
    if (elapsed_tenths)
        *elapsed_tenths = now;

    int before = std::exchange(timeout.last_tenths, now);
    if (before == now)
        return TimeoutChange::None;
    // This is the first reading since the start; it counts as JustStarted only within the first
    // tenth.
    if (before < 0)
        return now == 0 ? TimeoutChange::Tenths | TimeoutChange::JustStarted : TimeoutChange::Tenths;

    constexpr std::pair<int, TimeoutChange> units[] = {{10, TimeoutChange::Seconds},
                                                       {60, TimeoutChange::Minutes},
                                                       {60, TimeoutChange::Hours},
                                                       {24, TimeoutChange::Days}};
    TimeoutChange changes = TimeoutChange::Tenths | TimeoutChange::Running;
    // From 599 to 601 tenths, seconds go from 59 to 60 and minutes from 0 to 1 while hours stay 0,
    // so Seconds and Minutes are added. Once one unit is equal, the larger ones are too.
    for (const auto& [size, unit] : units) {
        now /= size;
        before /= size;
        if (now == before)
            break;
        changes |= unit;
    }
    return changes;
}
