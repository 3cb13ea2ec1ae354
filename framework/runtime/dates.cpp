#include "framework/runtime/dates.h"

#include "framework/runtime/international.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <mutex>
#include <utility>

namespace {

constexpr int first_year = 1900;
constexpr int last_year = 2079;
/// With the window, two-digit years below this are in the 2000s.
constexpr int window_pivot = 32;

constexpr int days_in_four_years = 1461;
/// From March on, the months repeat 31, 30, 31, 30, 31.
constexpr int days_in_five_months = 153;
constexpr int weekday_of_day_zero = 4;
constexpr std::uint32_t seconds_per_day = 86400;
constexpr DayNumber first_file_day(1401);

std::mutex clock_source_mutex;
ClockSource clock_source;

/// A full year, or two digits through the window.
int full_year(int year, YearWindow window) {
    if (year >= first_year && year <= last_year)
        return year;
    year %= 100;
    return first_year + year + (window == YearWindow::On && year < window_pivot ? 100 : 0);
}

/// Years are counted from March, which puts the leap day last.
std::int64_t days_since_day_zero(CalendarDate date) {
    const bool before_march = date.month <= 2;
    const std::int64_t years = std::int64_t{date.year} - first_year - before_march;
    const std::int64_t months = std::int64_t{date.month} + (before_march ? 9 : -3);
    return years * days_in_four_years / 4 + (months * days_in_five_months + 2) / 5 + date.day - 1;
}

DayNumber unchecked_day(CalendarDate date) { return DayNumber(static_cast<int>(days_since_day_zero(date))); }

void set_clock_date(CalendarDate date) {
    clock_fields().year = date.year;
    clock_fields().month = date.month;
    clock_fields().day = date.day;
}

ClockFields read_system_clock() {
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    ClockFields fields = ::local_time(now / 1000);
    fields.millisecond = static_cast<int>(now % 1000);
    return fields;
}

ClockFields read_clock() {
    const std::lock_guard lock(clock_source_mutex);
    return clock_source ? clock_source() : read_system_clock();
}

bool is_all_digits(std::string_view text) { return std::ranges::all_of(text, TXIsDigit); }

int two_digits_at(std::string_view text, std::size_t offset) {
    return offset < text.size() ? TXDigitsToLong(text.substr(offset, 2)) : 0;
}

/// All zeros for a text of zeros. The date may not exist.
std::optional<CalendarDate> read_date_digits(std::string_view text, YearWindow window) {
    if (text.size() < 6 || text.size() > 8 || !is_all_digits(text.substr(TXLeadingSpaces(text))))
        return std::nullopt;
    if (TXDigitsToLong(text) == 0)
        return CalendarDate{};

    int year = TXDigitsToLong(text.substr(4));
    if (text.size() == 6)
        year = full_year(year, window);
    else if (text.size() == 7)
        year += 1000;
    return CalendarDate{year, two_digits_at(text, 2), two_digits_at(text, 0)};
}

std::string date_text(CalendarDate date, DateText style) {
    const std::string separator(has(style, DateText::Separators) ? 1 : 0, international().date_separator);
    const std::string century = has(style, DateText::FullYear) ? TXPutTwoDigits(date.year / 100) : "";
    return TXPutTwoDigits(date.day) + separator + TXPutTwoDigits(date.month) + separator + century +
           TXPutTwoDigits(date.year);
}

} // namespace

CalendarDate calendar_date(DayNumber day) {
    const int quarter_days = 4 * day.value() + 3;
    const int year = first_year + quarter_days / days_in_four_years;
    const int fifth_days = quarter_days % days_in_four_years / 4 * 5 + 2;
    const int months_since_march = fifth_days / days_in_five_months;
    const int day_of_month = fifth_days % days_in_five_months / 5 + 1;
    if (months_since_march < 10)
        return {year, months_since_march + 3, day_of_month};
    return {year + 1, months_since_march - 9, day_of_month};
}

std::optional<DayNumber> day_from_calendar(CalendarDate date) {
    const std::int64_t days = days_since_day_zero(date);
    if (days < 0 || days > last_day_number.value() || calendar_date(unchecked_day(date)) != date)
        return std::nullopt;
    return unchecked_day(date);
}

DayNumber DTDayFromYMD(int year, int month, int day) { return DTDayFromParts(day, month, year, YearWindow::On); }

DayNumber DTDayFromParts(int day, int month, int year, YearWindow window) {
    if (year == 0 && month == 0 && day == 0)
        return {};
    return unchecked_day({full_year(year, window), month, day});
}

int DTWeekday(DayNumber day) { return (day.value() + weekday_of_day_zero) % 7; }

int DTDaysInMonth(int month, int year) {
    constexpr std::array days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && year % 4 == 0);
}

DayNumber DTMonthEnd(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    // The day numbers end in the middle of a month.
    return DayNumber(std::min(day.value() + DTDaysInMonth(date.month, date.year) - date.day, last_day_number.value()));
}

int DTShortYear(DayNumber day) { return calendar_date(day).year % 100; }

std::int64_t DTSecondsBetween(DateTime a, DateTime b) {
    return std::int64_t{a.day - b.day} * seconds_per_day + DTMillisToSeconds(a.time) - DTMillisToSeconds(b.time);
}

std::uint32_t DTToFileSeconds(DateTime moment) {
    return static_cast<std::uint32_t>(DTSecondsBetween(moment, {first_file_day, 0}));
}

DateTime DTFromFileSeconds(std::uint32_t seconds) {
    return {first_file_day + static_cast<int>(seconds / seconds_per_day), seconds % seconds_per_day * 1000};
}

std::string DTDateToText(DayNumber day, DateText style) {
    DTClockFromDay(day);
    return date_text(calendar_date(day), style);
}

std::string DTTimeToText(TimeOfDay time, TimeText style) {
    const std::string separator(has(style, TimeText::Separators) ? 1 : 0, international().time_separator);
    const std::uint32_t seconds = DTMillisToSeconds(time);
    std::string text = TXPutTwoDigits(seconds / 3600) + separator + TXPutTwoDigits(seconds / 60 % 60);
    if (has(style, TimeText::Seconds))
        text += separator + TXPutTwoDigits(seconds % 60);
    return text;
}

ErrorCode DTParseDate(std::string_view text, YearWindow window, DayNumber& day) {
    const std::optional<CalendarDate> date = read_date_digits(text, window);
    std::optional<DayNumber> parsed;
    if (date)
        parsed = *date == CalendarDate{} ? DayNumber() : day_from_calendar(*date);
    if (!parsed) {
        clock_fields().year = 0;
        return ER_PARAM;
    }
    set_clock_date(*date);
    day = *parsed;
    return ok;
}

ErrorCode DTParseDate(std::string_view text, YearWindow window) {
    DayNumber unused;
    return DTParseDate(text, window, unused);
}

ErrorCode DTParseTime(std::string_view text, TimeOfDay& time) {
    if ((text.size() != 4 && text.size() != 6) || !is_all_digits(text))
        return ER_PARAM;
    time = DTMillisFromHMS(two_digits_at(text, 0), two_digits_at(text, 2), two_digits_at(text, 4));
    return ok;
}

ErrorCode DTParseTimeField(std::string_view text, TimeOfDay& time) {
    std::string digits(text);
    if (text.size() == 8 && text[2] == text[5])
        digits.erase(5, 1).erase(2, 1);
    else if (text.size() == 5)
        digits.erase(2, 1);
    return DTParseTime(digits, time);
}

ClockFields local_time(std::int64_t unix_seconds) {
    const std::time_t moment = unix_seconds;
    std::tm local{};
    localtime_r(&moment, &local);
    // A leap second would make a time of day that does not exist.
    return {.year = local.tm_year + 1900,
            .month = local.tm_mon + 1,
            .weekday = local.tm_wday,
            .day = local.tm_mday,
            .hour = local.tm_hour,
            .minute = local.tm_min,
            .second = std::min(local.tm_sec, 59)};
}

DateTime DTFromSystemTime(const ClockFields& time) {
    return {DTDayFromYMD(time.year, time.month, time.day), DTMillisFromHMS(time.hour, time.minute, time.second)};
}

ClockSource set_clock_source(ClockSource source) {
    const std::lock_guard lock(clock_source_mutex);
    return std::exchange(clock_source, std::move(source));
}

DayNumber DTToday() { return DTNow().day; }

DateTime DTNow() {
    clock_fields() = read_clock();
    return {DTClockDay(), DTClockMillis()};
}

ClockFields& clock_fields() {
    thread_local ClockFields fields;
    return fields;
}

DayNumber DTClockDay() { return DTDayFromClock(YearWindow::On); }

TimeOfDay DTClockMillis() { return DTMillisFromHMS(clock_fields().hour, clock_fields().minute, clock_fields().second); }

DayNumber DTDayFromClock(YearWindow window) {
    const ClockFields& clock = clock_fields();
    if (clock.year >= 100 && clock.year <= 199)
        return unchecked_day({first_year + clock.year, clock.month, clock.day});
    return DTDayFromParts(clock.day, clock.month, clock.year, window);
}

const ClockFields& DTClockFromDay(DayNumber day) {
    set_clock_date(calendar_date(day));
    return clock_fields();
}

const ClockFields& DTClockFromMillis(TimeOfDay time) {
    const auto seconds = static_cast<int>(DTMillisToSeconds(time));
    ClockFields& clock = clock_fields();
    clock.hour = seconds / 3600;
    clock.minute = seconds / 60 % 60;
    clock.second = seconds % 60;
    return clock;
}

int DTClockFromDigits(std::string_view digits) {
    const int year = full_year(two_digits_at(digits, 4), YearWindow::On);
    set_clock_date({year, two_digits_at(digits, 2), two_digits_at(digits, 0)});
    return clock_fields().day;
}

std::string DTClockDateDigits() {
    const ClockFields& clock = clock_fields();
    return date_text({clock.year, clock.month, clock.day}, DateText::Digits);
}
