// The from and to bounds of the prints: the dates checked as their windows check them before a print starts, and
// whether a number, a day or a code lies between them.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "resources/ledger/journal.h"

#include <cstdint>

/// A to date before the from date is refused with msg::date_range_wrong; either may stay empty, which is no limit.
inline ErrorCode check_date_range(DayNumber from, DayNumber to) {
    return from.is_set() && to.is_set() && to < from ? ErrorCode(msg::date_range_wrong) : ErrorCode(ok);
}

/// Whether the number lies between the two; a zero bound is no limit.
inline bool within(std::int32_t value, std::int32_t from, std::int32_t to) {
    return (from == 0 || value >= from) && (to == 0 || value <= to);
}

/// Whether the day lies between the two; an empty bound is no limit.
inline bool within(DayNumber day, DayNumber from, DayNumber to) {
    return (!from.is_set() || day >= from) && (!to.is_set() || day <= to);
}

/// Whether the code lies between the two; a blank bound is no limit.
template <std::size_t N>
bool within(const Text<N>& code, const Text<N>& from, const Text<N>& to) {
    return (from.is_blank() || !(code < from)) && (to.is_blank() || !(to < code));
}
