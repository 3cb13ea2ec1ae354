// What the program checks and completes while a field is typed: dates, VAT numbers, fiscal codes, codes and numbers.
#pragma once

#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/field_ref.h"

#include <optional>
#include <string>
#include <string_view>

/// The check digit of an Italian VAT number ("Partita IVA"), from its first ten digits; none unless they are ten
/// digits.
std::optional<char> vat_number_check_digit(std::string_view first_ten);

/// ok for a blank text, a lone "0" or eleven digits that end with their check digit; else msg::vat_number_wrong.
/// Trailing blanks do not count.
ErrorCode check_vat_number(std::string_view text);

/// The check letter of an Italian fiscal code, from its first fifteen letters and digits, small letters counting as
/// capitals; none for any other character.
std::optional<char> fiscal_code_check_letter(std::string_view first_fifteen);

/// ok for a blank text, a VAT number (11 characters) that passes check_vat_number, or 16 letters and digits that end
/// with their check letter, in either case; else msg::fiscal_code_wrong. Trailing blanks do not count.
ErrorCode check_fiscal_code(std::string_view text);

/// ok for a blank text, or one of 6, 7 or 8 digits (a leading "-" allowed) that is a day, month and year that exist,
/// the year not 0; else ER_BAD_DATE.
ErrorCode check_date_field(std::string_view text);

/// A date typed as ddmm gets the four digits of `this_year`, so that it never reads as another century.
void complete_short_date(std::string& text, int this_year);

/// What a key does in a field instead of being typed: a negative action, or 0 when it is typed.
enum class FieldKeyKind { Number, Date, Other };
int classify_special_key(FieldKeyKind kind, char character);

/// In a code "," and ";" become "." and "=" becomes "#".
char filter_code_char(char character);
/// In a number "." is the decimal comma; ER_PARAM for what a number cannot hold. A minus only where it is `signed`.
ErrorCode filter_decimal_char(char character, bool is_signed);

/// How accounts are typed: the lengths of the group and of the account, and whether the dots are put in by themselves.
struct AccountCodeEntry {
    bool adds_separators = true;
    int group_length = 2;
    int account_length = 2;
};

/// Puts the dots into an account code typed without them, after the group and after the account. A code that is
/// blank, begins with C, F or #, holds a separator already or is shorter than group and account stays as typed.
void add_account_separators(std::string& text, const AccountCodeEntry& entry);

struct CompanyRules;

/// What the keys of an amount field do: "*" multiplies by a thousand; "E" reads the number as euro and "L" as lire,
/// the second currency and the first, so that the other is its conversion; euro are read from the text as typed, at
/// their own decimals. `shows_second` is whether the pair shows and takes its second amount.
void adjust_amount(int action, Amount& amount, const CompanyRules& rules, std::string_view typed = {});
void adjust_amount_pair(int action, AmountPair& pair, const CompanyRules& rules, bool shows_second,
                        std::string_view typed = {});

/// "*" multiplies an integer of any size by a thousand; one whose product would not fit beeps and stays.
void adjust_integer(int action, std::string_view typed, FieldRef value);

struct SessionArea;

/// The company's, from CommonData while the chart of accounts is shared by the companies, else from its status.
AccountCodeEntry account_code_entry(const SessionArea& session);

/// The message that tells the user why a field of that type refused what was typed: a number too large for its field
/// is msg::number_too_large, a time that the field cannot read msg::time_wrong; any other refusal is its own message.
ErrorCode field_refusal_message(ErrorCode refusal, FieldType type);

/// Gives the Check Package these checks, for the syntax numbers that forms name. The amounts and account codes follow
/// the session's company at every use.
void register_field_checks();
