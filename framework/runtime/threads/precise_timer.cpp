#include "framework/runtime/threads/precise_timer.h"

#include "framework/runtime/threads/thread.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds pass_period{10};

struct TimerList {
    std::recursive_mutex mutex;
    bool started = false;
    Clock::time_point last_pass;
    std::vector<PreciseTimer*> timers;
    std::vector<PreciseTimer*> waiting_in_pass;
};

/// Never destroyed, since a timer with static storage may outlive any other static object.
TimerList& timer_list() {
    static TimerList& list = *new TimerList;
    return list;
}

void run_passes(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::this_thread::sleep_for(pass_period);
        SHRunPreciseTimers();
    }
}

} // namespace

PreciseTimer::~PreciseTimer() { SHPreciseTimerRemove(*this); }

std::unique_lock<std::recursive_mutex> lock_precise_timers() { return std::unique_lock(timer_list().mutex); }

void SHTimerThreadStart() {
    const auto lock = lock_precise_timers();
    TimerList& list = timer_list();
    if (std::exchange(list.started, true))
        return;
    list.last_pass = Clock::now();
    static ThreadRecord thread;
    if (!thread.joinable())
        list.started = SHThreadCreate(thread, run_passes).succeeded();
}

void SHTimerThreadStop() {
    const auto lock = lock_precise_timers();
    timer_list().started = false;
}

void SHPreciseTimerAdd(PreciseTimer& timer, std::chrono::microseconds interval, PreciseTimer::Proc procedure) {
    const auto lock = lock_precise_timers();
    SHTimerThreadStart();
    SHPreciseTimerRemove(timer);
    timer.procedure = std::move(procedure);
    timer.remaining = timer.interval = interval;
    timer_list().timers.push_back(&timer);
}

void SHPreciseTimerRemove(PreciseTimer& timer) {
    const auto lock = lock_precise_timers();
    std::erase(timer_list().timers, &timer);
    std::erase(timer_list().waiting_in_pass, &timer);
}

void SHRunPreciseTimers() {
    const auto lock = lock_precise_timers();
    TimerList& list = timer_list();
    if (!list.started)
        return;
    const Clock::time_point now = Clock::now();
    const Clock::duration elapsed = now - std::exchange(list.last_pass, now);

    // A procedure may add, remove or destroy any timer, its own included.
    list.waiting_in_pass.assign(list.timers.rbegin(), list.timers.rend());
    while (!list.waiting_in_pass.empty()) {
        PreciseTimer& timer = *list.waiting_in_pass.back();
        list.waiting_in_pass.pop_back();
        if (elapsed < timer.remaining) {
            timer.remaining -= elapsed;
            continue;
        }
        timer.remaining = timer.interval;
        if (const PreciseTimer::Proc procedure = timer.procedure)
            procedure(timer);
    }
}
