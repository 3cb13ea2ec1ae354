// The from and to dates of the accounting prints, checked as their windows check them before a print starts.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "resources/ledger/journal.h"

/// A to date before the from date is refused with msg::date_range_wrong; either may stay empty, which is no limit.
inline ErrorCode check_date_range(DayNumber from, DayNumber to) {
    return from.is_set() && to.is_set() && to < from ? ErrorCode(msg::date_range_wrong) : ErrorCode(ok);
}
