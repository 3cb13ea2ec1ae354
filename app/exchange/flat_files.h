// The small routines that the fixed-width files for trading partners share: where a file goes, its numbered name, and
// the zero-padded numbers and dates of its records. A number that does not fit its field is refused, never cut.
#pragma once

#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/files/file_spec.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// The folder that the first line of the text file `name` in the program's folder names, the file's name found
/// whatever its case; false when there is no such file or its first line is blank. A relative folder is taken from
/// the program's folder.
bool read_path_file(std::string_view name, FileSpec& folder);

/// The folder where an export of that path file goes: the one that the path file names, else the database's name
/// followed by "_Out" in the program's folder. A missing folder is made, with the folders above it; one that cannot
/// be made is msg::exchange_folder_not_made.
ErrorCode exchange_folder(std::string_view path_file, FileSpec& folder);

/// The number after `last` of a file counter of seven digits: after 9,999,999 it starts again at 1.
std::int32_t next_file_counter(std::int32_t last);

/// The prefix, the counter in seven digits with leading zeros and ".txt": INVRPF0000042.txt. The counter is one that
/// next_file_counter gave.
std::string make_counter_file_name(std::string_view prefix, std::int32_t counter);

/// Year, month and day in eight digits; eight zeros for no date.
std::string format_date_yyyymmdd(DayNumber day);
/// Hours and minutes in four digits.
std::string format_time_hhmm(TimeOfDay time);

/// `value` right-aligned in `width` digits with leading zeros. A negative value is msg::exchange_number_negative, one
/// with more digits than the width msg::exchange_number_too_wide; `out` is then left as it was.
ErrorCode put_int_zero_padded(std::int64_t value, int width, std::string& out);

/// `value` with `integer_digits` whole and `decimal_digits` decimal digits, leading zeros and no decimal point; further
/// decimals are rounded half up. With a sign character the field begins with '-' for a negative value and with that
/// character otherwise; without one (0) a negative value is msg::exchange_number_negative. A whole part wider than its
/// digits is msg::exchange_number_too_wide.
ErrorCode put_decimal_zero_padded(DecimalView value, int integer_digits, int decimal_digits, char sign,
                                  std::string& out);

/// Every record followed by CR LF, in a file that appears whole or not at all, for the program that picks it up.
ErrorCode write_crlf_records(const FileSpec& spec, std::span<const std::string> records);
