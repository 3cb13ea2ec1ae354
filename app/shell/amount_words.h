// The amount in words that bills and cheques carry in a text field: "milleduecentotrentaquattro/05".
#pragma once

#include "framework/runtime/decimal.h"

#include <span>

/// Fills the field with blanks, then writes the integer part of the amount in words and, when at least four places
/// are left after them, "/" and the cents as two digits. `decimals` are those of the company's amounts, at which the
/// amount is taken. Gives the length written.
std::size_t write_amount_words_field(std::span<char> field, const Amount& amount, int decimals);
