// For this folder only: what conversion, display and parsing share.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/fields/field_ref.h"

namespace fields {

std::string_view without_blanks(std::string_view text);

/// Cuts the text or fills it with blanks, and returns how much of it there is room for.
std::int32_t put_text(std::string_view text, std::span<char> place, bool align_right = false);

/// A number's text in `width` characters: it may lose decimals, but becomes asterisks sooner than lose another digit.
std::string fitted_number(std::string number, std::size_t width);

DayNumber day_in(ByteView field);
TimeOfDay time_in(ByteView field);

/// ddmmyy, ddmmyyyy, or either with two equal separators, '/' or '-'.
ErrorCode store_date_text(std::string_view text, ByteSpan field);
ErrorCode store_time_text(std::string_view text, ByteSpan field);
ErrorCode store_decimal_text(int scale, Rounding mode, std::string_view text, ByteSpan field);

} // namespace fields
