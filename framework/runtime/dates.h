// The calendar and the clock: day numbers, times of day, and their texts.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// Milliseconds since midnight.
using TimeOfDay = std::uint32_t;
inline constexpr TimeOfDay no_time = 0xFFFFFFFF;

struct DateTime {
    DayNumber day;
    UInt32 time;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

static_assert(sizeof(DateTime) == 6 && alignof(DateTime) == 1);

struct CalendarDate {
    int year;
    int month;
    int day;

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

CalendarDate calendar_date(DayNumber day);
/// None for a date that does not exist or has no day number. The year is a full one.
std::optional<DayNumber> day_from_calendar(CalendarDate date);

/// How a two-digit year is read. With the window 00 to 31 are 2000 to 2031; all others are in the 1900s.
/// A full year from 1900 to 2079 is always itself.
enum class YearWindow { Off = 0, On = 1 };

/// These do not refuse: day 0 is the last of the month before, month 13 is next January. All zeros give day 0.
DayNumber DTDayFromYMD(int year, int month, int day);
DayNumber DTDayFromParts(int day, int month, int year, YearWindow window);

inline int DTDayDifference(DayNumber a, DayNumber b) { return a - b; }
/// 0 is Sunday.
int DTWeekday(DayNumber day);
/// February has 29 days in every fourth year. 0 for a month outside 1 to 12.
int DTDaysInMonth(int month, int year);
DayNumber DTMonthEnd(DayNumber day);
/// 0 to 99.
int DTShortYear(DayNumber day);

constexpr TimeOfDay DTMillisFromHMS(int hours, int minutes, int seconds) {
    return static_cast<TimeOfDay>(hours * 3600 + minutes * 60 + seconds) * 1000;
}
constexpr std::uint32_t DTMillisToSeconds(TimeOfDay time) { return time / 1000; }
/// From b to a.
std::int64_t DTSecondsBetween(DateTime a, DateTime b);
/// File seconds count from 1 January 1904, and wrap in February 2040.
std::uint32_t DTToFileSeconds(DateTime moment);
DateTime DTFromFileSeconds(std::uint32_t seconds);

enum class DateText { Digits = 0, Separators = 4, FullYear = 0x10 };
FLAG_ENUM(DateText);
enum class TimeText { Digits = 0, Seconds = 1, Separators = 4 };
FLAG_ENUM(TimeText);

/// Day, month, year. Also leaves the date in the clock fields.
std::string DTDateToText(DayNumber day, DateText style = DateText::Separators);
std::string DTTimeToText(TimeOfDay time, TimeText style = TimeText::Separators);

/// ddmmyy, ddmmyyy (from 1900 to 1999) or ddmmyyyy; leading blanks count as zeros and all zeros give day 0.
/// The date is also left in the clock fields. Any other text answers ER_PARAM and sets the clock's year to 0.
ErrorCode DTParseDate(std::string_view text, YearWindow window, DayNumber& day);
ErrorCode DTParseDate(std::string_view text, YearWindow window);
/// hhmm or hhmmss; the parts may exceed their ranges.
ErrorCode DTParseTime(std::string_view text, TimeOfDay& time);
/// Also hh:mm and hh:mm:ss, with any one separator.
ErrorCode DTParseTimeField(std::string_view text, TimeOfDay& time);

struct ClockFields {
    int year = 0; ///< a full year, two digits, or from 100 to 199 the years since 1900
    int month = 0;
    int weekday = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

/// Local time, from seconds since 1970.
ClockFields local_time(std::int64_t unix_seconds);
DateTime DTFromSystemTime(const ClockFields& time);

/// Replaces the system clock, so that a test can fix "today"; none brings it back. Returns the previous source.
using ClockSource = std::function<ClockFields()>;
ClockSource set_clock_source(ClockSource source);

/// Both read the clock into the clock fields.
DayNumber DTToday();
DateTime DTNow();

/// The clock fields: this thread's last date and time, which the calls below read and write.
ClockFields& clock_fields();
DayNumber DTClockDay();
TimeOfDay DTClockMillis();
DayNumber DTDayFromClock(YearWindow window);
const ClockFields& DTClockFromDay(DayNumber day);
const ClockFields& DTClockFromMillis(TimeOfDay time);
/// From ddmmyy, unchecked. Returns the day of the month.
int DTClockFromDigits(std::string_view digits);
/// ddmmyy.
std::string DTClockDateDigits();
