// The clock of the jobs that run at set times of the day: the exchanges with the other sites, the stock and
// sell-out files and the unattended export. It looks every 30 seconds, and the idle time runs what it found due.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/error.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

/// One job at a time waits: a later one takes the place of the one before.
enum class ScheduledJob {
    None = 0,
    Upload = 1,
    Download = 2,
    Import = 4,
    Exchange = 8, ///< upload, download and import, in that order
    StockAndSellout = 16,
    UnattendedExport = 32,
    AutomaticBackup = 64,   ///< the daily backup of the open database, at the time of the program's options
    DueScheduleDump = 0x80, ///< the customers' schedule to its file; no setting of the program asks for it
};

/// When a time check last looked.
struct TimeCheckMemory {
    DayNumber day;
    TimeOfDay time = 0;
};

/// Holds when `first` or `second` lies after the last look and at or before now; when either is 0, when the day has
/// changed since. It remembers now as the last look.
bool check_times_passed(TimeOfDay first, TimeOfDay second, TimeCheckMemory& last_check);

/// Holds when the interval, "HHMM", has passed since the last run, which it then moves to now. A run that would fall
/// on the next day is due at midnight.
bool check_interval_elapsed(std::string_view interval, TimeCheckMemory& last_run, TimeCheckMemory& last_check);

/// A time of the day written as "HHMM"; 0 for blanks or anything else that is not one.
TimeOfDay time_from_digits(std::string_view digits);

/// The times that the exchange and the export settings give. Those subsystems fill them in when they read their
/// settings; until then nothing is due but the stock and sell-out files.
struct JobTimes {
    char exchange_mode = '1'; ///< '1' none, '2' upload, '4' download, '8' both, '@' all at an interval
    /// "HHMM" each: upload, download and import, twice; in mode '@' the first is the interval.
    std::array<std::string, 6> exchange_times;
    std::string export_time; ///< "HHMM", of the unattended export
};
JobTimes& job_times();

/// Installs the clock's timer task; every check starts from now.
void start_job_clock();
/// One look of the clock: sets the pending job.
void tick_job_clock();
ScheduledJob pending_job();

/// The site exchanges are never run by this program: their jobs are flagged and left waiting.
constexpr bool exchange_jobs_enabled() { return false; }

/// The subsystem that does a job registers it; a job that nobody registered is skipped.
void register_scheduled_job(ScheduledJob job, std::function<ErrorCode()> procedure);
/// At idle time: the job that is due, if any. A failure is reported.
void run_scheduled_jobs();
/// For tests: nothing due, nothing registered, the default times, and the checks starting from now.
void reset_job_clock();
