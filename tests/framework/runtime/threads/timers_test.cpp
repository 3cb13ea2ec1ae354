/*
 * Checks timers and completions that run on a timer thread, and the record of a worker thread.
 * Procedures run on another thread, so the tests wait for passes of that thread or for a future
 * instead of sleeping, and read shared plain variables only after removal or joining.
 */
#include "framework/runtime/threads/completion.h"
#include "framework/runtime/threads/stopwatch.h"
#include "framework/runtime/threads/thread.h"
#include "tests/support/testing.h"

#include <future>

using namespace std::chrono_literals;

namespace {

/// Returns after the timer thread has made that many more passes.
void wait_for_passes(int passes) {
    std::promise<void> done;
    PreciseTimer timer;
    SHPreciseTimerAdd(timer, 0ms, [&](PreciseTimer& self) {
        if (--passes > 0)
            return;
        // Removal comes first, because set_value lets the waiting caller return and destroy the
        // timer.
        SHPreciseTimerRemove(self);
        done.set_value();
    });
    done.get_future().wait();
}

TEST(TimerThread, ATimerFiresUntilItIsRemoved) {
    Stopwatch stopwatch;
    SHStopwatchStart(stopwatch);
    int calls = 0;
    PreciseTimer timer;
    SHPreciseTimerAdd(timer, 10ms, [&](PreciseTimer&) { ++calls; });
    wait_for_passes(4);
    SHPreciseTimerRemove(timer);
    const int calls_until_removal = calls;
    EXPECT_GE(calls_until_removal, 3);
    wait_for_passes(2);
    EXPECT_EQ(calls, calls_until_removal);
    EXPECT_GE(SHStopwatchStop(stopwatch), 40);
    EXPECT_EQ(SHStopwatchStop(stopwatch), -1);
}

TEST(TimerThread, AProcedureMayDestroyATimerOfTheSamePass) {
    PreciseTimer first;
    auto second = std::make_unique<PreciseTimer>();
    {
        // Holding the lock keeps the timer thread from a pass between the two calls; otherwise the
        // first procedure could reset second before it is dereferenced.
        const auto lock = lock_precise_timers();
        SHPreciseTimerAdd(first, 0ms, [&](PreciseTimer&) { second.reset(); });
        SHPreciseTimerAdd(*second, 0ms, [](PreciseTimer&) { ADD_FAILURE(); });
    }
    wait_for_passes(2);
    SHPreciseTimerRemove(first);
}

TEST(TimerThread, CompletionsExpireOrAreCancelledAndReturnToThePool) {
    CompletionGroup group;
    ASSERT_OK(SHCompletionGroupInit(group, 2));
    std::promise<std::string> expired;
    const auto start = [&](std::chrono::milliseconds timeout, std::string_view data) {
        // The promise takes one value and a second would throw, so cancelling must not run this
        // procedure.
        const auto tell = [&](Completion*, ByteView bytes) { expired.set_value(std::string(text_of(bytes))); };
        return SHCompletionStart(group, nullptr, tell, timeout, CompletionMode::Timed, bytes_of(data));
    };
    EXPECT_EQ(start(1h, std::string(33, 'x')), ER_COMPLETION_DATA_TOO_LONG);
    EXPECT_EQ(start(1h, "late"), 1);
    // Takes the second and last place; its expiry gives the place back, which is why "later" fits
    // and the next start does not.
    EXPECT_EQ(start(10ms, "soon"), 1);
    EXPECT_EQ(expired.get_future().get(), "soon");
    EXPECT_EQ(start(1h, "later"), 1);
    EXPECT_EQ(start(1h, "too many"), ER_FULL);
    EXPECT_EQ(SHCompletionCancelAll(group), 2);
    EXPECT_EQ(start(1h, "again"), 1);
}

TEST(WorkerThread, IsStoppedAndJoinedWithItsRecord) {
    bool ended = false;
    {
        ThreadRecord thread;
        EXPECT_EQ(SHThreadCreate(thread, nullptr), ER_THREAD_BAD_ARGUMENT);
        ASSERT_OK(SHThreadCreate(thread, [&](std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::yield();
            ended = true;
        }));
    }
    // Leaving the block asks the thread to stop and joins it, so the plain flag can be read.
    EXPECT_TRUE(ended);
}

} // namespace
