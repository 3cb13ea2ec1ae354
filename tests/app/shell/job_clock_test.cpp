// The jobs of set times are flagged once when their time comes, and the later of two that fall due wins.
#include "app/shell/job_clock.h"
#include "app/shell/program_prefs.h"
#include "app/shell/shell_state.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <memory>

namespace {

constexpr CalendarDate today{2026, 3, 14};
constexpr CalendarDate tomorrow{2026, 3, 15};

struct At {
    CalendarDate date;
    int hour, minute, second;
};

/// Moves the fixed clock; each call replaces the clock of the one before.
class Clock {
public:
    // The reset destroys the old FixedClock before the next one is built. A plain assignment would
    // construct the new clock while the old one still stood and destroy the old one last.
    void set(At at) {
        clock_.reset();
        clock_ = std::make_unique<FixedClock>(at.date, at.hour, at.minute, at.second);
    }

private:
    std::unique_ptr<FixedClock> clock_;
};

TEST(JobClock, TimeChecks) {
    // Both are afternoon hours, 14:00 and 21:00; the cases that pass 0 as the first time stand for
    // a job without one.
    constexpr TimeOfDay two = DTMillisFromHMS(14, 0, 0);
    constexpr TimeOfDay nine = DTMillisFromHMS(21, 0, 0);
    struct Case {
        At last, now;
        TimeOfDay first, second;
        bool holds;
    } cases[] = {
        {{today, 13, 59, 50}, {today, 14, 0, 10}, two, nine, true},
        {{today, 14, 0, 10}, {today, 14, 0, 40}, two, nine, false},  // once only
        {{today, 13, 59, 0}, {today, 14, 0, 0}, two, nine, true},    // at the time itself
        {{today, 14, 0, 0}, {today, 14, 0, 30}, two, nine, false},   // the last look saw it already
        {{today, 20, 59, 59}, {today, 21, 0, 0}, two, nine, true},   // the second time
        {{today, 22, 0, 0}, {tomorrow, 14, 30, 0}, two, nine, true}, // a later day begins from midnight
        {{today, 22, 0, 0}, {tomorrow, 0, 0, 30}, 0, nine, true},    // without a time, the day changed
        {{today, 10, 0, 0}, {today, 23, 0, 0}, 0, nine, false},
    };
    Clock clock;
    for (const Case& c : cases) {
        clock.set(c.last);
        // The memory has to be filled between the two calls of set, while the clock stands at
        // `last`. The check then compares it with `now`.
        TimeCheckMemory memory{DTToday(), DTNow().time.get()};
        clock.set(c.now);
        EXPECT_EQ(check_times_passed(c.first, c.second, memory), c.holds)
            << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
        // The check moves the memory on to the present whether or not a time was passed, so the
        // next look starts from here.
        EXPECT_EQ(memory.time, DTNow().time.get());
    }
}

TEST(JobClock, AnIntervalCountsFromTheLastRunAndMidnightEndsIt) {
    Clock clock;
    clock.set({today, 9, 0, 0});
    TimeCheckMemory run{DTToday(), DTNow().time.get()}, check = run;
    clock.set({today, 10, 29, 0});
    EXPECT_FALSE(check_interval_elapsed("0130", run, check));
    // "0130" is an hour and a half: 10:29 is 89 minutes after 9:00 and too early, 10:30 is exactly
    // 90 and counts. At 11:00 the answer is false again, although two hours have gone by since
    // 9:00, because the hit at 10:30 is not repeated.
    clock.set({today, 10, 30, 0});
    EXPECT_TRUE(check_interval_elapsed("0130", run, check));
    clock.set({today, 11, 0, 0});
    EXPECT_FALSE(check_interval_elapsed("0130", run, check));
    clock.set({tomorrow, 0, 0, 30});
    EXPECT_TRUE(check_interval_elapsed("0130", run, check));
    EXPECT_FALSE(check_interval_elapsed("    ", run, check));
}

class ScheduledJobs : public testing::Test {
protected:
    // The job clock is reset twenty seconds before 14:00, so a tick at 14:00:10 finds that time
    // newly passed.
    ScheduledJobs() {
        clock.set({today, 13, 59, 40});
        reset_job_clock();
        shell_state().connected = true;
    }
    // The job clock, shell state and preferences are shared by the whole program, so they are put
    // back for the next test. The member `clock` is destroyed after this body, so the reset still
    // runs under the fixed time.
    ~ScheduledJobs() override {
        reset_job_clock();
        shell_state().connected = false;
        program_prefs() = default_program_prefs();
    }

    Clock clock;
};

TEST_F(ScheduledJobs, TheStockFilesAreMadeOnceAtTwoAndTheLaterJobWins) {
    int runs = 0;
    register_scheduled_job(ScheduledJob::StockAndSellout, [&runs] {
        ++runs;
        return ok;
    });
    program_prefs().feature_flags = feature::stock_sellout_job | feature::unattended_export;
    // The export falls due at 14:00 together with the stock files, so one tick meets two jobs and
    // only the later one stays pending.
    job_times().export_time = "1400";
    clock.set({today, 14, 0, 10});
    tick_job_clock();
    EXPECT_EQ(pending_job(), ScheduledJob::StockAndSellout);
    run_scheduled_jobs();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pending_job(), ScheduledJob::None);

    clock.set({today, 14, 0, 40});
    tick_job_clock();
    EXPECT_EQ(pending_job(), ScheduledJob::None);
}

TEST_F(ScheduledJobs, ExchangesAreFlaggedByTheirModeAndNeverRun) {
    job_times().exchange_mode = '2';
    job_times().exchange_times = {"1400", "1400", "    ", "1800", "1800", "    "};
    clock.set({today, 14, 0, 10});
    tick_job_clock();
    // Download is not part of mode 2.
    EXPECT_EQ(pending_job(), ScheduledJob::Upload);
    run_scheduled_jobs();
    EXPECT_EQ(pending_job(), ScheduledJob::Upload);

    // Nothing is due while the database is closed.
    reset_job_clock();
    shell_state().connected = false;
    job_times().exchange_mode = '8';
    job_times().exchange_times[4] = "1401";
    // 14:01 does pass between the reset at 14:00:10 and this tick, so it is the closed database,
    // not the hour, that keeps the job unflagged.
    clock.set({today, 14, 1, 10});
    tick_job_clock();
    EXPECT_EQ(pending_job(), ScheduledJob::None);
}

} // namespace
