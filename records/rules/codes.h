// Check characters of bank coordinates and bar codes, and the numbering of deposit titles.
#pragma once

#include "records/rules/company_rules.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

/// The control letter (CIN) of a bank code, account number included: of its first 22 characters, a blank when it is
/// shorter. Characters other than digits and capitals give a blank too.
char compute_cin_letter(std::string_view code);
/// A national bank code of 23 characters, its control letter first.
bool check_bban(std::string_view code);
/// Only its length and the national code inside it: the country and the check digits are not looked at.
bool check_iban(std::string_view code);

/// The check digit of the first 12 digits; 0 when they are not all digits.
char ean13_check_char(std::string_view code);
/// Fills a numeric article code to 12 digits and adds its check digit. False for a blank code.
bool complete_ean13(Text<16>& code);
/// No letter and no punctuation before the first blank, and only blanks after it.
bool is_numeric_code(std::string_view code);
bool complete_ean13_if_numeric(Text<16>& code);

/// Deposit titles are numbered 0 to 39: codes 01 to 30, then 50 to 59.
inline constexpr int deposit_title_count = 40;
Text<2> make_deposit_title_code(int position);
/// The number of a deposit code, codes 31 to 49 counting as 30; none for a code that is no deposit.
std::optional<int> decode_two_char_number(const Text<2>& code);

/// What a deposit title holds, as the table of deposit titles says.
struct DepositClasses {
    std::array<int, deposit_title_count> state{}; ///< 0 to 3
};

/// The quantities of the titles from `first` to `last` (from 1) per state, and in all at [4]. Those of titles without a
/// state count as available too; a title of an unknown state counts only in all.
std::array<Quantity, 5> sum_qty_by_deposit_class(const CompanyRules& rules, const DepositClasses& classes,
                                                 std::span<const Quantity> quantities, int first, int last);
