/*
 * Runs the program on a fiber that trades turns with the test. run() hands over a piece of work
 * and resumes the fiber; the program's own calls to wait() and poll() yield back when input has
 * run out or a pause is due. A failure noted on the fiber is kept in failure_ and thrown on the
 * test's stack, while Stop unwinds the program's stack. The constructor installs the host, the
 * clock and the error reporter; the destructor must let the program unwind before it takes them
 * away.
 */
#include "tests/driver/session.h"

#include "framework/platform/events.h"
#include "framework/runtime/windows_1252.h"
#include "tests/driver/toolkit.h"
#include "tests/support/sandbox.h"

#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <utility>

namespace {

constexpr unsigned default_step_seconds = 90;
constexpr unsigned seconds_for_last_words = 10;

std::string failure_screenshot() {
    const std::filesystem::path path = build_path("screenshots/failure-" + std::to_string(getpid()) + ".png");
    std::filesystem::create_directories(path.parent_path());
    return toolkit::save_screenshot(path, WindowId::Frame) ? "\nscreenshot: " + path.string() : "";
}

/// Little of this is safe in a signal handler, but the process is lost anyway, and a second alarm ends it for certain.
void give_up(int) {
    alarm(seconds_for_last_words);
    std::fputs("the program did not come back to wait for input; it is here:\n", stderr);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, std::size(frames)), STDERR_FILENO);
    std::fprintf(stderr, "%s\n", failure_screenshot().c_str());
    _exit(EXIT_FAILURE);
}

// Limits a single resume of the fiber. A process has one alarm, so two of these must not overlap:
// the destructor of the inner one would cancel the outer one's limit.
class Watchdog {
public:
    Watchdog() {
        struct sigaction action = {};
        action.sa_handler = give_up;
        // SA_RESETHAND brings back the default action on entry to the handler, and SA_NODEFER
        // leaves SIGALRM unblocked inside it. Without both, the alarm set in give_up() could not
        // kill a handler that hangs.
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(SIGALRM, &action, nullptr);
        // A value of 0 turns the limit off, because alarm(0) schedules nothing.
        const char* const seconds = std::getenv("MOXAL_STEP_SECONDS");
        alarm(seconds ? std::atoi(seconds) : default_step_seconds);
    }
    ~Watchdog() { alarm(0); }
};

} // namespace

void fail_with_screenshot(const std::string& reason) { throw DriverFailure(reason + failure_screenshot()); }

Driver::Session::Session(MainProc main, std::vector<std::string> arguments)
    : program_([this, main = std::move(main), arguments = std::move(arguments)] {
          try {
              exit_code = SHWinMain(main, arguments);
          } catch (const Stop&) {
          }
      }) {
    platform::set_host(this);
    toolkit::set_clipboard({});
    previous_clock_ = set_clock_source([this] { return clock(); });
    set_clock(previous_clock_ ? previous_clock_() : local_time(std::time(nullptr)));
    previous_reporter_ =
        set_error_reporter([this](ErrorCode code, FourCharCode tag, std::string_view text, Severity severity) {
            // The text is UTF-8 already.
            report(to_utf8(TXFormat("the program reported error %d %#R: ", code, tag)) + std::string(text), severity);
        });
}

Driver::Session::~Session() {
    // Must be set before the resume: the fiber wakes inside its yield, sees the flag and throws
    // Stop, so the program's destructors run while the host is still in place.
    stopping_ = true;
    if (!program_.has_finished()) {
        const Watchdog watchdog;
        program_.resume();
    }
    set_error_reporter(std::move(previous_reporter_));
    set_clock_source(std::move(previous_clock_));
    platform::set_host(nullptr);
}

void Driver::Session::run(std::function<void()> work) {
    if (program_.is_running())
        throw DriverFailure("the driver acts from the test, not from inside the program");
    if (!program_.has_finished()) {
        work_ = std::move(work);
        owes_tick_ = true;
        run_started_ = std::chrono::steady_clock::now();
        const Watchdog watchdog;
        program_.resume();
    }
    throw_failure();
}

void Driver::Session::throw_failure() {
    // The exchange empties failure_, so one failure is not thrown again by the next run.
    if (failure_)
        fail_with_screenshot(*std::exchange(failure_, std::nullopt));
}

void Driver::Session::give_turn_to_test() {
    program_.yield();
    // The yield returns at the next resume, so paused_ keeps its value during the test's turn,
    // when is_paused() is asked.
    paused_ = false;
    if (stopping_)
        throw Stop();
    // The work is taken out before it is called, because it may wait for input and come back here,
    // where it would otherwise start a second time.
    if (const std::function<void()> work = std::exchange(work_, nullptr)) {
        work();
        // The work may have used up the tick in a wait of its own.
        owes_tick_ = true;
    }
}

void Driver::Session::poll() {
    Host::poll();
    if (!program_.is_running() || stopping_)
        return;
    // With flushes_to_pause at 2, the first poll leaves 1 and the second pauses.
    if ((flushes_to_pause > 0 && --flushes_to_pause == 0) || runs_long()) {
        paused_ = true;
        give_turn_to_test();
    }
}

bool Driver::Session::runs_long() const {
    return long_run > std::chrono::milliseconds::zero() && std::chrono::steady_clock::now() - run_started_ > long_run &&
           (!pauses_long_run || pauses_long_run());
}

void Driver::Session::wait() {
    if (!program_.is_running())
        fail_with_screenshot("a call made by the test waits for input: make it through Driver::call");
    if (stopping_)
        throw Stop();

    // Events that arrive during the poll are handled before the tick is posted or the turn given
    // up.
    const std::size_t queued = platform::queued_event_count();
    Host::poll();
    if (platform::queued_event_count() != queued)
        return;
    // The first wait with nothing new posts the tick; the next one ends the turn.
    if (std::exchange(owes_tick_, false))
        platform::post_event({.kind = platform::EventKind::Tick, .modifiers = platform::input_state().modifiers});
    else
        give_turn_to_test();
}

ErrorCode Driver::Session::start_program(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string&) {
    // Nothing is launched: program "p" with arguments "a" and "b" is recorded as "p", "a", "b",
    // and success is returned.
    std::vector<std::string>& command_line = started_programs.emplace_back(arguments);
    command_line.insert(command_line.begin(), program);
    return ok;
}

void Driver::Session::exit(int status) {
    if (!program_.is_running())
        fail_with_screenshot("a call made by the test ends the process: make it through Driver::call");
    exit_code = status;
    throw Stop();
}

void Driver::Session::report(const std::string& failure, Severity severity) {
    if (!program_.is_running() && severity == Severity::Fatal)
        fail_with_screenshot(failure);
    // The first failure is kept; later ones are dropped until it has been thrown.
    if (!failure_)
        failure_ = failure;
    if (severity == Severity::Fatal) {
        // The windows stay for the screenshot.
        if (!stopping_)
            program_.yield();
        throw Stop();
    }
}

void Driver::Session::set_clock(const ClockFields& now) {
    std::tm fields{now.second, now.minute, now.hour, now.day, now.month - 1, now.year - 1900};
    // Keeping the difference lets the clock run on: set to 12:00:00 at monotonic 5000 ms, it reads
    // 12:00:02.500 at 7500 ms. timegm() here and gmtime_r() in clock() both treat the fields as
    // UTC, so no time zone or daylight saving shifts them.
    clock_offset_ = std::int64_t{timegm(&fields)} * 1000 - static_cast<std::int64_t>(monotonic_milliseconds());
}

ClockFields Driver::Session::clock() const {
    const std::int64_t milliseconds = clock_offset_ + static_cast<std::int64_t>(monotonic_milliseconds());
    const std::time_t seconds = milliseconds / 1000;
    std::tm now{};
    gmtime_r(&seconds, &now);
    return {now.tm_year + 1900, now.tm_mon + 1, now.tm_wday, now.tm_mday,
            now.tm_hour,        now.tm_min,     now.tm_sec,  static_cast<int>(milliseconds % 1000)};
}
