/*
 * Checks day numbers, calendar dates, times of day and file seconds, and their conversion from
 * text. Day 0 is 01/03/1900 and day 65535 is 04/08/2079, which sets the range of dates accepted.
 * Several tests use a shared set of clock fields, whose year counts from 1900.
 */
#include "framework/runtime/dates.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <sstream>

namespace {

std::string shown(DayNumber day) { return DTDateToText(day, DateText::Separators | DateText::FullYear); }

TEST(Dates, EveryDayNumberAgreesWithPython) {
    std::istringstream lines(run_python("tests/framework/runtime/calendar_days.py").output);
    int number = 0;
    CalendarDate date{};
    for (int weekday = 0; lines >> date.year >> date.month >> date.day >> weekday; ++number) {
        const DayNumber day(number);
        ASSERT_EQ(calendar_date(day), date) << number;
        ASSERT_EQ(day_from_calendar(date), day);
        ASSERT_EQ(DTDayFromYMD(date.year, date.month, date.day), day);
        ASSERT_EQ(DTWeekday(day), weekday) << number;
    }
    // The loop ends when the output does, so this count shows that no day was left out.
    EXPECT_EQ(number, 65536);
}

TEST(Dates, YearsFrom2032StayInTheirCentury) {
    const FixedClock clock({2032, 1, 1}, 12, 34, 56);
    EXPECT_EQ(DTToday(), DayNumber(48153));
    // 12 x 3600 + 34 x 60 + 56 is 45,296 seconds.
    EXPECT_EQ(DTClockMillis(), 45'296'000u);
    EXPECT_EQ(shown(DTMonthEnd(DTToday() + 31)), "29/02/2032");
    EXPECT_EQ(DTFromFileSeconds(DTToFileSeconds(DTNow())), DTNow());
    // The month would end on 31/08/2079, but the result stops at the last day that a number can
    // hold.
    EXPECT_EQ(shown(DTMonthEnd(DayNumber(65533))), "04/08/2079");
}

TEST(Dates, PartsRollOverAndShortYearsUseTheWindow) {
    // Day 0 is the day before the first of the month, and month 13 is January of the next year.
    EXPECT_EQ(shown(DTDayFromYMD(2016, 3, 0)), "29/02/2016");
    EXPECT_EQ(shown(DTDayFromYMD(31, 13, 1)), "01/01/2032");
    // The window turns between 31 and 32: 31 means 2031 and 32 means 1932.
    EXPECT_EQ(shown(DTDayFromYMD(32, 1, 1)), "01/01/1932");
    EXPECT_EQ(shown(DTDayFromParts(1, 1, 17, YearWindow::Off)), "01/01/1917");
    EXPECT_EQ(DTDayFromYMD(0, 0, 0), DayNumber());
    clock_fields() = {.year = 140, .month = 5, .day = 2};
    EXPECT_EQ(shown(DTDayFromClock(YearWindow::Off)), "02/05/2040");
}

TEST(Dates, ParsesOnlyDatesThatExist) {
    // A blank may stand for the first zero of the day, a year may have two to four digits, and
    // zeros or blanks give day 0.
    const std::pair<const char*, const char*> accepted[] = {{"010100", "01/01/2000"},  {" 10232", "01/02/1932"},
                                                            {"3112999", "31/12/1999"}, {"29022048", "29/02/2048"},
                                                            {"000000", "01/03/1900"},  {"        ", "01/03/1900"}};
    for (const auto& [text, date] : accepted) {
        DayNumber day(7);
        EXPECT_OK(DTParseDate(text, YearWindow::On, day)) << text;
        EXPECT_EQ(shown(day), date);
    }
    for (const char* text : {"", "01011", "0A0117", "-10117", "01 117", "011317", "310217", "000117", "0101899",
                             "01011899", "28021900", "05082079"}) {
        DayNumber day(7);
        // Day 7 is 08/03/1900, so its clock year is 0; the check below expects that year after the
        // refused text, as it expects the day unchanged.
        DTClockFromDay(day);
        EXPECT_EQ(DTParseDate(text, YearWindow::On, day), ER_PARAM) << text;
        EXPECT_EQ(day, DayNumber(7));
        EXPECT_EQ(clock_fields().year, 0);
    }
}

TEST(Dates, ParsesTimesWithOrWithoutSeparators) {
    // Separators may be dots or colons but not both. Hours and minutes are not limited to a real
    // clock: 9999 is 99 x 3600 + 99 x 60 = 362,340 seconds.
    const std::pair<const char*, TimeOfDay> cases[] = {
        {"0930", 34'200'000},  {"09.30", 34'200'000}, {"123456", 45'296'000}, {"12:34:56", 45'296'000},
        {"9999", 362'340'000}, {"09:3", no_time},     {"12:34.56", no_time},  {"", no_time}};
    for (const auto& [text, expected] : cases) {
        TimeOfDay time = no_time;
        EXPECT_EQ(DTParseTimeField(text, time), expected == no_time ? ER_PARAM : ok) << text;
        EXPECT_EQ(time, expected) << text;
    }
}

TEST(Dates, CountsSeconds) {
    // Day 1401 is 01/01/1904, where file seconds start.
    EXPECT_EQ(DTToFileSeconds({DayNumber(1401), 1000}), 1u);
    // The second time is subtracted from the first, so a later second time gives a negative
    // result, here across midnight.
    EXPECT_EQ(DTSecondsBetween({DayNumber(9), 86'399'000}, {DayNumber(10), 1000}), -2);
}

} // namespace
