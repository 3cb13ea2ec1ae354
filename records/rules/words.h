// Amounts written in Italian words, as bills and cheques print them.
#pragma once

#include <cstdint>
#include <string>

/// Whether the last three digits are written as words or, as on bills, as "/" and the digits.
enum class UnitsAs { Words, Digits };

/// "unmilionemilleuno". Nothing for zero, for a negative amount, or from a thousand million on.
std::string format_amount_in_words(std::int64_t amount, UnitsAs units);
/// Appends the words of a number below 1000.
void format_hundreds_in_words(int number, std::string& text);
