// How the row of a stock movement names the order that it fulfils.
#pragma once

#include <cstdint>

/// The order number of a movement row carries this bit when the order is one to a supplier; without it the order
/// is a customer's.
inline constexpr std::int32_t supplier_order_bit = 0x40000000;
