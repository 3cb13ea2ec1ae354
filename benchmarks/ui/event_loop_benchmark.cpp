/*
 * Measures what the event loop costs a program in two ways. One runs the timer tasks and flushes
 * the events after each of 100,000 records, against a bare poll of the toolkit; the other takes
 * the processor time of five idle seconds, against a core kept busy as long. The program sides run
 * inside in_program, which does the work from the shell's Connect call and fails the benchmark if
 * a window was updated meanwhile.
 */
#include "benchmarks/harness/comparison.h"
#include "framework/platform/application.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/ui/shell/shell.h"
#include "framework/ui/windows/windows.h"

#include <ctime>

namespace {

constexpr int records = 100'000;
constexpr int idle_tenths = 50;

/// Runs `work` in a program that has an open window and a timer task, on the real timer. Nothing may be repainted.
void in_program(benchmark::State& state, const std::function<void()>& work) {
    const platform::Application application(platform::Application::Display::None);
    int updates = 0;
    const auto count_updates = [&](WindowId, const WindowData&, WindowEvent event, Arg, Arg) {
        updates += event == WindowEvent::Update;
        return 0;
    };
    const auto main = [&](MainSelector selector, ShellGlobals&) {
        if (selector != MainSelector::Connect)
            return 1;
        TimerTask task;
        (void)SHTimersStart();
        (void)SHTimerTaskInstall(task, 2, 0, {}, TaskEvents::Work, {}, [](TimerTask&, TaskEvents) {});
        WMNewWindow({50, 50, 650, 450}, "", NewWindowFlags::Visible, {}, count_updates);
        SHFlushEvents();
        SHFlushEvents();
        // The updates that opening the window causes are flushed before this, so only those during
        // the work count.
        updates = 0;
        work();
        SHRequestQuit(0);
        return 1;
    };
    SHWinMain(main, {});
    if (updates != 0)
        state.SkipWithError("a window was repainted");
}

Comparison::Side per_record(void (*call)()) {
    // The program starts and opens its window outside the timed loop; one iteration is 100,000
    // calls.
    return [call](benchmark::State& state) {
        in_program(state, [&] {
            for (auto _ : state)
                for (int record = 0; record < records; ++record)
                    call();
        });
    };
}

void poll_toolkit() { platform::host().poll(); }

void run_tasks_and_flush() {
    SHRunTimerTasksNow();
    SHFlushEvents();
}

void processor_seconds_while_idle(benchmark::State& state) {
    in_program(state, [&] {
        for (auto _ : state) {
            // std::clock counts processor time, so sleeping is free and only busy waiting shows.
            // The limit of 0.02 allows 0.1 s in the 5 s.
            const std::clock_t start = std::clock();
            Timeout idle;
            SHTimeoutStart(idle, idle_tenths);
            SHDispatchUntil([&] { return SHTimeoutExpired(idle); });
            state.counters["measure"] = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        }
    });
}

void seconds_of_a_whole_core(benchmark::State& state) {
    // The loop has nothing to time, but the benchmark library expects it to be run; the figure is
    // the constant 50 / 10.0 = 5 s.
    for (auto _ : state) {
    }
    state.counters["measure"] = idle_tenths / 10.0;
}

const Comparison flush("ui.flush_per_record", 3, per_record(run_tasks_and_flush), per_record(poll_toolkit));
const Comparison idle("ui.idle_processor_share", 0.02, processor_seconds_while_idle, seconds_of_a_whole_core);

} // namespace
