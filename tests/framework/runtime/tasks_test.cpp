/*
 * Checks timer tasks, timeouts and the locked queue. Tasks run only when a test calls one of the
 * run functions, and the tests collect one letter per run to compare the sequence. The wrap and
 * unit tests put ManualTicks in place of the clock, so time moves only through advance().
 */
#include "framework/runtime/tasks/timer_tasks.h"
#include "tests/support/testing.h"

#include <thread>

namespace {

/// Half a second before the tick count wraps.
constexpr std::uint64_t before_the_wrap = (1ull << 32) * 100 / 6 - 500;

void install(TimerTask& task, int interval, std::function<void()> work, TimerTaskFlags flags = {},
             TaskEvents required = {}) {
    ASSERT_OK(SHTimerTaskInstall(task, 1, interval, flags, required, {}, [work](TimerTask&, TaskEvents) { work(); }));
}

} // namespace

TEST(TimerTasks, MayRemoveAndInstallTasksDuringAPass) {
    std::string runs;
    auto first = std::make_unique<TimerTask>();
    TimerTask victim, newcomer, last;
    install(*first, 0, [&] {
        // The task goes away while its own procedure is running, yet the statements below still
        // use what the closure captured.
        first.reset();
        runs += 'f';
        EXPECT_OK(SHTimerTaskRemove(victim));
        install(newcomer, 0, [&] { runs += 'n'; });
        SHRunTimerTasksNow();
    });
    install(victim, 0, [&] { runs += 'v'; });
    install(last, 0, [&] {
        runs += 'l';
        EXPECT_OK(SHTimerTaskRemove(last));
    });

    for (int pass = 0; pass < 3; ++pass)
        SHRunTimerTasksNow();
    // Two n from three passes: neither the pass that installs newcomer nor the nested call runs
    // it.
    EXPECT_EQ(runs, "flnn");
    EXPECT_EQ(SHTimerTaskRemove(victim), ER_NOT_FOUND);
}

TEST(TimerTasks, RunOnlyOnTheirOccasions) {
    std::string runs;
    TimerTask loop_only, always, suspended;
    install(
        loop_only, 0, [&] { runs += 'l'; }, {}, TaskEvents::Loop);
    install(
        always, 0, [&] { runs += 'a'; }, TimerTaskFlags::RunsWhenRestricted);
    install(
        suspended, 0, [&] { runs += 's'; }, TimerTaskFlags::Suspended);
    // Runs a alone; the restricted call adds a again, as loop_only lacks RunsWhenRestricted; the
    // last call adds l, a and the resumed s.
    SHRunTimerTasksNow();
    SHRunTimerTasks(TaskEvents::Loop | TaskEvents::Restricted);
    SHTimerTaskResume(suspended);
    SHRunTimerTasks(TaskEvents::Loop | TaskEvents::Work);
    EXPECT_EQ(runs, "aalas");
    EXPECT_EQ(SHTimerTaskInstall(always, 3, 0, {}, {}, {}, {}), ER_RANGE);
}

TEST(TimerTasks, IntervalsAndTimeoutsSurviveTheWrap) {
    // A tick lasts 100 / 6 ms, so 100 ms are 6 ticks, and the 32-bit count wraps at the fifth
    // step, inside the first interval of 10 tenths.
    ManualTicks ticks(before_the_wrap);
    int runs = 0;
    TimerTask task;
    install(task, 10, [&] { ++runs; });
    Timeout timeout;
    EXPECT_FALSE(SHTimeoutExpired(timeout));
    SHTimeoutStart(timeout, 10);

    for (int tenth = 1; tenth <= 25; ++tenth) {
        ticks.advance(100);
        SHRunTimerTasksNow();
        EXPECT_EQ(runs, tenth / 10);
        EXPECT_EQ(SHTimeoutExpired(timeout), tenth >= 10);
        EXPECT_LE(SHTimeoutRemaining(timeout), std::max(0, 10 - tenth));
    }
}

TEST(Timeouts, TellWhichUnitsChanged) {
    ManualTicks ticks;
    Timeout timeout;
    SHTimeoutStart(timeout, 6000);
    const std::pair<int, int> steps[] = {{0, 0x21}, {0, 0}, {100, 0x41}, {59'000, 0x43}, {1000, 0x47}};
    // The elapsed time at the checks is 0, 0, 0.1, 59.1 and 60.1 seconds; the second call finds
    // nothing new and gives 0.
    for (const auto& [milliseconds, changes] : steps) {
        ticks.advance(milliseconds);
        EXPECT_EQ(to_underlying(SHTimeoutChanges(timeout)), changes);
    }
}

TEST(LockedQueueThreads, LoseNothing) {
    LockedQueue<QueueElement> queue;
    std::vector<QueueElement> elements(2000);
    // Declared after the queue and the elements, so it is joined before they are destroyed, even
    // when an assertion leaves the test early.
    std::jthread producer([&] {
        for (QueueElement& element : elements)
            SHEnqueue(queue, element);
    });
    for (std::size_t taken = 0; taken < elements.size();)
        if (const QueueElement* element = SHQueuePop(queue)) {
            ASSERT_EQ(element, &elements[taken++]);
        }
    EXPECT_EQ(SHQueueHead(queue), nullptr);
}
