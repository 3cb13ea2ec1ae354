/*
 * Decides from the time of day which job is due and keeps it in a single pending slot until it is
 * run. Every timer tick calls tick_job_clock, whose checks compare the present with their last
 * look, so that a time is reported once; run_scheduled_jobs, called separately, takes the job out
 * and calls its registered procedure. All of this shares the one static JobClock. Procedures have
 * to be registered before their job is run, because a job without one is dropped.
 */
#include "app/shell/job_clock.h"

#include "app/shell/program_prefs.h"
#include "app/shell/shell_state.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/tasks/timer_tasks.h"

#include <map>
#include <utility>

namespace {

constexpr int tick_tenths = 300;
constexpr TimeOfDay stock_sellout_times[] = {DTMillisFromHMS(14, 0, 0), DTMillisFromHMS(21, 0, 0)};

struct JobClock {
    TimerTask task;
    ScheduledJob pending = ScheduledJob::None;
    JobTimes times;
    TimeCheckMemory export_check, interval_run, interval_check, upload_check, download_check, import_check, stock_check,
        backup_check;
    std::map<ScheduledJob, std::function<ErrorCode()>> jobs;

    // Starting and resetting set the memories through this list, so a new check's memory must be
    // added here too.
    std::array<TimeCheckMemory*, 8> memories() {
        return {&export_check,   &interval_run, &interval_check, &upload_check,
                &download_check, &import_check, &stock_check,    &backup_check};
    }
};

JobClock& job_clock() {
    static JobClock clock;
    return clock;
}

TimeCheckMemory now() {
    const DateTime time = DTNow();
    return {time.day, time.time.get()};
}

/// The exchange job of this look, from the settings' mode and times.
ScheduledJob due_exchange(JobClock& clock) {
    const JobTimes& times = clock.times;
    const auto at = [&times](std::size_t line) { return time_from_digits(times.exchange_times[line]); };
    const char mode = times.exchange_mode;
    if (mode == '1')
        return ScheduledJob::None;
    if (mode == '@')
        return check_interval_elapsed(times.exchange_times[0], clock.interval_run, clock.interval_check)
                   ? ScheduledJob::Exchange
                   : ScheduledJob::None;
    // These are separate ifs because each check must update its own memory. When several hold at
    // one look the last wins: in mode '8', Import over Download over Upload.
    ScheduledJob due = ScheduledJob::None;
    if ((mode == '2' || mode == '8') && check_times_passed(at(0), at(3), clock.upload_check))
        due = ScheduledJob::Upload;
    if ((mode == '4' || mode == '8') && check_times_passed(at(1), at(4), clock.download_check))
        due = ScheduledJob::Download;
    if (check_times_passed(at(2), at(5), clock.import_check))
        due = ScheduledJob::Import;
    return due;
}

} // namespace

bool check_times_passed(TimeOfDay first, TimeOfDay second, TimeCheckMemory& last_check) {
    const TimeCheckMemory current = now();
    const TimeCheckMemory last = std::exchange(last_check, current);
    // Zero means no usable time, and midnight itself counts as that. With either time zero, the
    // answer is true once a day, at the first look after the date changes.
    if (first == 0 || second == 0)
        return current.day != last.day;
    // A look on a later day begins from midnight.
    const TimeOfDay since = current.day == last.day ? last.time : 0;
    // The start is excluded and the end included, so successive looks never report a time twice:
    // looks at 13:59:50 and 14:00:20 find 14:00 passed, and the next one starts after 14:00:20.
    const auto passed = [&](TimeOfDay time) { return time > since && time <= current.time; };
    return passed(first) || passed(second);
}

bool check_interval_elapsed(std::string_view interval, TimeCheckMemory& last_run, TimeCheckMemory& last_check) {
    const TimeCheckMemory current = now();
    last_check = current;
    const TimeOfDay length = time_from_digits(interval);
    if (length == 0)
        return false;
    // The interval counts from the last run, not from fixed hours: with "0030" and a run at
    // 10:00:20, the next is due from 10:30:20. A new day is due at once.
    const bool due = current.day != last_run.day || current.time >= last_run.time + length;
    if (due)
        last_run = current;
    return due;
}

TimeOfDay time_from_digits(std::string_view digits) {
    if (digits.size() < 4)
        return 0;
    int value[4];
    for (int i = 0; i < 4; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return 0;
        value[i] = digits[i] - '0';
    }
    const int hours = value[0] * 10 + value[1];
    const int minutes = value[2] * 10 + value[3];
    // "1430" gives 14:30, while "2400" gives 0, the same result as "0000" or malformed digits.
    return hours < 24 && minutes < 60 ? DTMillisFromHMS(hours, minutes, 0) : 0;
}

JobTimes& job_times() { return job_clock().times; }

void start_job_clock() {
    JobClock& clock = job_clock();
    // Times already past at the start are thus not made up: started at 15:00, the 14:00 job waits
    // for tomorrow.
    for (TimeCheckMemory* memory : clock.memories())
        *memory = now();
    // A program started again in the same process installs it once.
    (void)SHTimerTaskRemove(clock.task);
    if (SHTimerTaskInstall(clock.task, 2, tick_tenths, TimerTaskFlags::None, TaskEvents::Work, TaskEvents::None,
                           [](TimerTask&, TaskEvents) { tick_job_clock(); })
            .failed())
        report_error(-1, "CLOK"_cc);
}

void tick_job_clock() {
    JobClock& clock = job_clock();
    const std::uint32_t features = program_prefs().feature_flags.get();
    const bool connected = shell_state().connected;
    // Each check looks, so that it remembers now; the last one that holds names the job.
    if ((features & feature::unattended_export) != 0) {
        const TimeOfDay at = time_from_digits(clock.times.export_time);
        // Without the test for zero, an unset time would start an export at each change of date.
        if (at != 0 && check_times_passed(at, at, clock.export_check))
            clock.pending = ScheduledJob::UnattendedExport;
    }
    if (connected)
        if (const ScheduledJob due = due_exchange(clock); due != ScheduledJob::None)
            clock.pending = due;
    // While disconnected the check is not called and its memory stays old, so a time that passes
    // meanwhile is found at the first connected look of that day.
    if ((features & feature::stock_sellout_job) != 0 && connected &&
        check_times_passed(stock_sellout_times[0], stock_sellout_times[1], clock.stock_check))
        clock.pending = ScheduledJob::StockAndSellout;
    // Looked at last, so that no job due at the same look puts the day's backup off until tomorrow.
    if (program_prefs().automatic_backup.get() != 0 && connected) {
        const TimeOfDay at = program_prefs().automatic_backup_time.get();
        if (check_times_passed(at, at, clock.backup_check))
            clock.pending = ScheduledJob::AutomaticBackup;
    }
}

ScheduledJob pending_job() { return job_clock().pending; }

void register_scheduled_job(ScheduledJob job, std::function<ErrorCode()> procedure) {
    job_clock().jobs[job] = std::move(procedure);
}

void run_scheduled_jobs() {
    JobClock& clock = job_clock();
    const ScheduledJob job = clock.pending;
    // The exchanges stay flagged: this program does not run them.
    if (job == ScheduledJob::None || job <= ScheduledJob::Exchange)
        return;
    // Cleared before the call, so a job flagged while the procedure runs is kept. A failed job is
    // not retried.
    clock.pending = ScheduledJob::None;
    const auto registered = clock.jobs.find(job);
    if (registered == clock.jobs.end() || !registered->second)
        return;
    if (const ErrorCode done = registered->second(); done.failed())
        report_error(done, job == ScheduledJob::StockAndSellout ? "SELL"_cc : "EXPO"_cc);
}

void reset_job_clock() {
    JobClock& clock = job_clock();
    clock.pending = ScheduledJob::None;
    clock.times = JobTimes();
    // Procedures must be registered again after a reset.
    clock.jobs.clear();
    for (TimeCheckMemory* memory : clock.memories())
        *memory = now();
}
