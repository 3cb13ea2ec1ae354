// Fixes "today" for a test.
#pragma once

#include "framework/runtime/dates.h"

/// The clock stands still at this local time while the object lives.
class FixedClock {
public:
    explicit FixedClock(CalendarDate date, int hour = 0, int minute = 0, int second = 0) {
        const int weekday = DTWeekday(day_from_calendar(date).value());
        const ClockFields now{date.year, date.month, weekday, date.day, hour, minute, second};
        previous_ = set_clock_source([now] { return now; });
    }
    ~FixedClock() { set_clock_source(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    ClockSource previous_;
};
