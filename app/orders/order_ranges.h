// The from and to bounds of the order prints beside their dates: a to bound before its from bound selects nothing,
// and the windows refuse it before the print starts.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "resources/orders/order_ranges.h"

#include <cstdint>

/// A to number before the from number is refused with msg::range_reversed; a zero to number is no limit.
inline ErrorCode check_number_range(std::int32_t from, std::int32_t to) {
    return to != 0 && to < from ? ErrorCode(msg::range_reversed) : ErrorCode(ok);
}

/// A to code before the from code is refused with the message given; either may stay blank, which is no limit.
template <std::size_t N>
ErrorCode check_code_range(const Text<N>& from, const Text<N>& to, ErrorCode reversed = msg::range_reversed) {
    return !from.is_blank() && !to.is_blank() && to.view() < from.view() ? reversed : ErrorCode(ok);
}
