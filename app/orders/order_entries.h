// What the windows of both kinds of order keep beside each row: whether its entry is in use and has a VAT code, the
// low bits of the row's flags that the windows carry, and the code of a row that holds only text.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/text.h"

#include <cstdint>

/// What an entry of the rows is: counted among the order's rows, and with a VAT code of its own.
enum class OrderEntryFlags : std::uint16_t { None = 0, HasVatCode = 0x400, InUse = 0x800 };
FLAG_ENUM(OrderEntryFlags);

/// The low bits of a row's flags that the window keeps; a new row has them all (printed, and the three to come).
inline constexpr std::int32_t window_row_flags = 0xF;

/// The code of a row that holds only text.
inline const Text<16> order_text_row_code("################");
