// One run of the program under the driver: its turns with the test, and the world that it sees.
#pragma once

#include "framework/platform/application.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/tasks/ticks.h"
#include "tests/driver/driver.h"
#include "tests/driver/fiber.h"

#include <chrono>

/// Throws a DriverFailure that names a screenshot taken now.
[[noreturn]] void fail_with_screenshot(const std::string& reason);

class Driver::Session : platform::Host {
public:
    Session(MainProc main, std::vector<std::string> arguments);
    ~Session() override;

    /// Lets the program run, `work` first, until it has handled everything and one tick, and waits.
    void run(std::function<void()> work = {});
    /// Of an error that the program has reported.
    void throw_failure();
    bool is_paused() const { return paused_; }
    void set_clock(const ClockFields& now);

    ManualTicks ticks;
    ModifierKeys held = ModifierKeys::None;
    int flushes_to_pause = 0;
    /// Zero: a run is not paused for its length.
    std::chrono::milliseconds long_run{0};
    std::function<bool()> pauses_long_run;
    int beeps = 0;
    std::vector<std::vector<std::string>> started_programs;
    std::optional<int> exit_code;
    bool exit_code_read = false;
    bool alert_read = false;

private:
    /// Unwinds the program's stack.
    struct Stop {};

    void poll() override;
    void wait() override;
    bool wants_timer() const override { return false; }
    void beep() override { ++beeps; }
    ErrorCode start_program(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder) override;
    void exit(int status) override;

    void give_turn_to_test();
    /// The run has lasted longer than long_run, and may be paused.
    bool runs_long() const;
    void report(const std::string& failure, Severity severity);
    ClockFields clock() const;

    platform::Application application_{platform::Application::Display::None};
    Fiber program_;
    std::function<void()> work_;
    std::optional<std::string> failure_;
    bool owes_tick_ = false;
    bool paused_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point run_started_;
    /// The local time, in milliseconds since 1970, less the monotonic clock.
    std::int64_t clock_offset_ = 0;
    ClockSource previous_clock_;
    ErrorReporter previous_reporter_;
};
