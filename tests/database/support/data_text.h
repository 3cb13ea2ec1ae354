// Generated books' figures written as text for SQL, journals and the scripts that check them: a day as "2026-03-14",
// an amount in cents as "-1234.56", with a point whatever the program's decimal point is.
#pragma once

#include "framework/runtime/dates.h"

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string iso_date(DayNumber day) {
    const CalendarDate date = calendar_date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

inline std::string cents_text(std::int64_t cents) {
    char text[32];
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                  static_cast<long long>(magnitude % 100));
    return text;
}
