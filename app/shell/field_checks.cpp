/*
 * Checks and changes what is typed in a field, from single characters to the whole text and the
 * stored value. register_field_checks hands these functions to the edit fields and the Check
 * Package under the syntax numbers of the forms. Character filters replace or refuse one
 * character, syntax checks judge the text, tidying completes it, and adjusters rewrite the value's
 * bytes for an action. classify_special_key and the adjusters share the action numbers, so the two
 * must change together. The session and the company rules are read inside the registered
 * procedures, and the other functions get them as arguments.
 */
#include "app/shell/field_checks.h"

#include "app/shell/coded_fields.h"
#include "app/shell/session_area.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/fields/checks.h"
#include "framework/runtime/fields/field_value.h"
#include "framework/runtime/text.h"
#include "framework/ui/controls/edit_field.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"
#include "resources/shell/field_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

/// The syntax numbers that forms give these fields.
namespace syntax {
constexpr int integer = 1;
constexpr int unsigned_integer = 2;
constexpr int signed_amount = 3;
constexpr int amount = 4;
constexpr int date = 5;
constexpr int code = 16;
constexpr int vat_number = 16;
constexpr int fiscal_code = 17;
constexpr int account_code = 32;
} // namespace syntax

/// Actions of the special keys.
constexpr int step_forward = -1;
constexpr int step_back = -2;
// Dates and numbers reuse the same numbers: -1 is a day forward in a date and a thousandfold in a
// number. An action therefore means something only together with the field's syntax, which picks
// the adjuster.
constexpr int times_thousand = -1;
constexpr int as_euro = -2;
constexpr int as_lire = -3;

constexpr Amount thousand = 1000_dec;

Amount rounded(int scale, Rounding mode, Amount value) {
    static_cast<void>(DNRound(scale, mode, value));
    return value;
}

// DNMultiply changes its last argument in place, so the product is made in a copy and `value`
// stays as it was.
Amount times(const Amount& value, const Amount& factor, int scale) {
    Amount result = value;
    static_cast<void>(DNMultiply(scale, Rounding::Up, factor, result));
    return result;
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }
bool is_letter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}
bool all_digits(std::string_view text) { return std::ranges::all_of(text, is_digit); }

int digit_value(char character) { return character - '0'; }

/// Letters count 0 to 25, in either case, and digits 0 to 9.
int fiscal_code_value(char character) {
    // Setting bit 0x20 turns a capital into its small letter: "M" becomes "m", which is 12. Call
    // it only with a letter or a digit, as the result is used as an index into odd_place_values.
    return is_digit(character) ? digit_value(character) : (character | 0x20) - 'a';
}

/// What a character in an odd place (first, third...) is worth, by its value.
constexpr std::array<int, 26> odd_place_values = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                                  20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

} // namespace

// Sums the digits, with those in even places doubled first, and gives what is missing to the next
// multiple of ten. For "0123456789" the odd places add 0+2+4+6+8 and the even ones 2+6+1+5+9,
// together 43, so the check digit is 7.
std::optional<char> vat_number_check_digit(std::string_view first_ten) {
    if (first_ten.size() != 10 || !all_digits(first_ten))
        return std::nullopt;
    int sum = 0;
    for (std::size_t i = 0; i < first_ten.size(); ++i) {
        const int digit = digit_value(first_ten[i]);
        // Places count from 1: the even ones add the digit sum of twice the digit.
        sum += i % 2 == 0 ? digit : digit * 2 / 10 + digit * 2 % 10;
    }
    // Ten digits add at most 90, so 900 - sum stays positive and the remainder is never negative;
    // a sum that is a multiple of ten gives "0".
    return static_cast<char>('0' + (900 - sum) % 10);
}

ErrorCode check_vat_number(std::string_view text) {
    text = without_padding(text);
    if (text.empty() || text == "0")
        return ok;
    // The length is tested first, so that text[10] exists. A letter among the first ten gives no
    // check digit, and an empty optional equals no character, so that text is refused as well.
    if (text.size() != 11 || vat_number_check_digit(text.substr(0, 10)) != text[10])
        return msg::vat_number_wrong;
    return ok;
}

// Adds a value for each character, taken from the table in odd places and used as it is in even
// ones, and turns the remainder by 26 into a letter. Fifteen times "A" gives 8 from the eight odd
// places and 0 from the even ones, hence "I".
std::optional<char> fiscal_code_check_letter(std::string_view first_fifteen) {
    if (first_fifteen.size() != 15 ||
        !std::ranges::all_of(first_fifteen, [](char character) { return is_digit(character) || is_letter(character); }))
        return std::nullopt;
    int sum = 0;
    for (std::size_t i = 0; i < first_fifteen.size(); ++i) {
        const int value = fiscal_code_value(first_fifteen[i]);
        // Index 0 is the first place, so an even `i` is an odd place. Digits share the first ten
        // entries of the table with A to J: a "5" counts 13 there, just as an "F" does.
        sum += i % 2 == 0 ? odd_place_values[value] : value;
    }
    return static_cast<char>('A' + sum % 26);
}

ErrorCode check_fiscal_code(std::string_view text) {
    text = without_padding(text);
    if (text.empty())
        return ok;
    // Eleven characters are judged as a VAT number, but a failure is told as a wrong fiscal code,
    // which is what the field asks for.
    if (text.size() == 11)
        return check_vat_number(text).failed() ? msg::fiscal_code_wrong : ok;
    // The length comes first, so that text[15] and the first fifteen exist. The last character
    // must be a letter before bit 0x20 is cleared to make it a capital, because the computed
    // letter is always one.
    const bool is_right =
        text.size() == 16 && is_letter(text[15]) && fiscal_code_check_letter(text.substr(0, 15)) == (text[15] & ~0x20);
    return is_right ? ok : msg::fiscal_code_wrong;
}

ErrorCode check_date_field(std::string_view text) {
    if (text.empty())
        return ok;
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (text.size() < 6 || text.size() > 8 || !all_digits(digits))
        return ER_BAD_DATE;
    // Days that do not exist are refused by the parse, and all zeros give day 0, which is no date.
    DayNumber day;
    return DTParseDate(text, YearWindow::On, day).failed() || day == DayNumber() ? ER_BAD_DATE : ok;
}

void complete_short_date(std::string& text, int this_year) {
    if (text.size() == 4)
        text += std::to_string(this_year);
}

// In a date both signs are keys that step the day, so neither is typed there. In a number the
// minus gives 0 and is left to the character filter.
int classify_special_key(FieldKeyKind kind, char character) {
    switch (kind) {
        case FieldKeyKind::Date: return character == '+' ? step_forward : character == '-' ? step_back : 0;
        case FieldKeyKind::Number:
            if (character == '*')
                return times_thousand;
            if (character == 'E' || character == 'e')
                return as_euro;
            return character == 'L' || character == 'l' ? as_lire : 0;
        case FieldKeyKind::Other: break;
    }
    return 0;
}

char filter_code_char(char character) {
    switch (character) {
        case ',':
        case ';': return '.';
        case '=': return '#';
        default: return character;
    }
}

// The accepted character travels back inside the ErrorCode: "." gives the code of ",". Only the
// single character is judged here; a second comma or a misplaced minus is left to the syntax
// pattern of the whole text.
ErrorCode filter_decimal_char(char character, bool is_signed) {
    if (character == '.')
        character = ',';
    const bool fits = is_digit(character) || character == ',' || (is_signed && character == '-');
    return fits ? ErrorCode(static_cast<std::uint8_t>(character)) : ER_PARAM;
}

// With lengths 2 and 2, "0102003" becomes "01.02.003", and "0102", just long enough, becomes
// "01.02.".
void add_account_separators(std::string& text, const AccountCodeEntry& entry) {
    const std::size_t levels = static_cast<std::size_t>(entry.group_length + entry.account_length);
    if (!entry.adds_separators || text.empty() || text.find_first_of("CF#") == 0 ||
        text.find_first_of(".:") != std::string::npos || text.size() < levels)
        return;
    // The right-hand dot goes in first: the other way round, the dot after the group would shift
    // the second place by one.
    text.insert(levels, 1, '.');
    text.insert(static_cast<std::size_t>(entry.group_length), 1, '.');
}

namespace {

/// What was typed, read as euro: at the second currency's decimals, which the field's own may lack.
Amount typed_euro(const Amount& parsed, std::string_view typed, const CompanyRules& rules) {
    const std::size_t first = typed.find_first_not_of(' ');
    typed = first == std::string_view::npos ? std::string_view() : typed.substr(first);
    // When nothing but blanks was typed, find_last_not_of gives npos, and npos + 1 wraps to 0,
    // which leaves an empty text.
    typed = typed.substr(0, typed.find_last_not_of(' ') + 1);
    Amount euro;
    // Without a digit in the text, as when the caller passes none, or when it cannot be read, the
    // value that the field parsed is used, rounded to the second currency's decimals.
    if (typed.find_first_of("0123456789") == std::string_view::npos ||
        DNFromText(rules.second.amounts, Rounding::HalfUp, typed, euro).failed())
        return rounded(rules.second.amounts, Rounding::HalfUp, parsed);
    return euro;
}

} // namespace

// Euro become the first currency through the exchange rate: at 1936.27, an "E" after 100 stores
// 193627. An unknown action leaves the amount alone.
void adjust_amount(int action, Amount& amount, const CompanyRules& rules, std::string_view typed) {
    switch (action) {
        case times_thousand: amount = times(amount, thousand, rules.first.amounts); break;
        case as_euro: amount = times(typed_euro(amount, typed, rules), rules.exchange_rate, rules.first.amounts); break;
        case as_lire: amount = convert_amount_to_c2(rules, amount); break;
        default: break;
    }
}

void adjust_amount_pair(int action, AmountPair& pair, const CompanyRules& rules, bool shows_second,
                        std::string_view typed) {
    switch (action) {
        case times_thousand:
            pair.first = times(pair.first, thousand, rules.first.amounts);
            // Converted anew from the multiplied first amount; a thousandfold of the old second
            // one would multiply its rounding as well.
            pair.second = convert_amount_to_c2(rules, pair.first);
            break;
        case as_euro: {
            const Amount euro = typed_euro(pair.first, typed, rules);
            pair.first = euro;
            if (!shows_second) {
                // The second amount keeps the euro as typed, and only the first is computed from
                // them, so nothing is lost by converting there and back.
                pair.second = euro;
                pair.first = times(euro, rules.exchange_rate, rules.first.amounts);
            }
            break;
        }
        case as_lire:
            if (shows_second) {
                // The second amount must move to the first before the next line overwrites it,
                // since the conversion starts from the first.
                pair.first = pair.second;
                pair.second = convert_amount_to_c2(rules, pair.first);
            }
            break;
        default: break;
    }
}

// Reads the bytes as a signed number, multiplies it if there is room and writes them back at the
// same size. In a field of two bytes 32 becomes 32000, while 33 beeps and stays.
void adjust_integer(int action, std::string_view, FieldRef value) {
    const std::size_t size = value.bytes.size();
    // An empty field would make the shift below 64 bits wide, which C++ leaves undefined, and more
    // than eight bytes do not fit `bits`.
    if (action != times_thousand || size == 0 || size > sizeof(std::int64_t))
        return;
    // Stored as the machine keeps it: least significant byte first, the sign in the top bit of the last.
    std::uint64_t bits = 0;
    for (std::size_t i = size; i-- > 0;)
        bits = bits << 8 | value.bytes[i];
    const int unused = static_cast<int>(64 - 8 * size);
    // Moves the field's sign bit to the top and back, which copies it into the unused bits: the
    // two bytes FF9C, with 48 bits unused, read as -100.
    const std::int64_t number = static_cast<std::int64_t>(bits << unused) >> unused;
    // Eight bytes are a case apart because shifting a signed 1 by 63 and subtracting would
    // overflow.
    const std::int64_t largest = size == sizeof(std::int64_t) ? INT64_MAX : (std::int64_t{1} << (8 * size - 1)) - 1;
    // A thousand times the number does not fit the field: it stays as typed.
    if (number > largest / 1000 || number < -largest / 1000) {
        SHBeep();
        return;
    }
    const auto result = static_cast<std::uint64_t>(number * 1000);
    for (std::size_t i = 0; i < size; ++i)
        value.bytes[i] = static_cast<std::uint8_t>(result >> (8 * i));
}

// The flags and both lengths come from the same place, so one company's dots are never put in by
// the shared lengths.
AccountCodeEntry account_code_entry(const SessionArea& session) {
    const bool is_own = has(session.status.separation.get(), SeparationFlags::Accounts);
    const int flags = is_own ? session.status.account_code_flags.get() : session.common.account_code_flags.get();
    return {.adds_separators = (flags & 1) != 0,
            .group_length =
                is_own ? session.status.account_group_length.get() : session.common.account_group_length.get(),
            .account_length = is_own ? session.status.account_length.get() : session.common.account_length.get()};
}

namespace {

void step_date(int action, std::string_view, FieldRef value) {
    // The size is tested because the bytes are copied into a DayNumber; a field that stores its
    // date otherwise is left alone.
    if ((action != step_forward && action != step_back) || value.bytes.size() != sizeof(DayNumber))
        return;
    DayNumber day;
    std::memcpy(&day, value.bytes.data(), sizeof day);
    day = action == step_forward ? day + 1 : day - 1;
    std::memcpy(value.bytes.data(), &day, sizeof day);
}

void must(ErrorCode result) {
    // The numbers are fixed and in range: a refusal is a fault of this file.
    if (result.failed())
        std::abort();
}

} // namespace

// ER_PARAM is turned into the time message for time fields alone; for other types it passes
// through unchanged.
ErrorCode field_refusal_message(ErrorCode refusal, FieldType type) {
    if (refusal == ER_VALUE_TOO_LARGE)
        return msg::number_too_large;
    return type == FieldType::Time && refusal == ER_PARAM ? msg::time_wrong : refusal;
}

void register_field_checks() {
    // The edit fields ask before they type a character; the kind they give is the field's syntax number.
    EFSetCharFilter([](int kind, char character) {
        const FieldKeyKind key_kind = kind == syntax::date                                      ? FieldKeyKind::Date
                                      : kind == syntax::signed_amount || kind == syntax::amount ? FieldKeyKind::Number
                                                                                                : FieldKeyKind::Other;
        return classify_special_key(key_kind, character);
    });
    // A refused date is told to the user in words, with the form that is expected.
    must(CKSetSyntax(syntax::date, msg::date_wrong,
                     SyntaxProcedure([](std::string_view text, int) { return check_date_field(text); })));
    // So is a number with two commas or a minus out of place, by the rules that the fields read numbers with.
    for (const auto& [number, pattern] :
         {std::pair{syntax::integer, "-?[0-9]*"}, std::pair{syntax::unsigned_integer, "[0-9]*"},
          std::pair{syntax::signed_amount, "-?[0-9]*,?[0-9]*"}, std::pair{syntax::amount, "[0-9]*,?[0-9]*"}})
        must(CKSetSyntax(number, msg::number_wrong, CheckPattern{pattern}));
    must(CKSetSyntax(syntax::vat_number, msg::vat_number_wrong,
                     SyntaxProcedure([](std::string_view text, int) { return check_vat_number(text); })));
    must(CKSetSyntax(syntax::fiscal_code, msg::fiscal_code_wrong,
                     SyntaxProcedure([](std::string_view text, int) { return check_fiscal_code(text); })));

    must(CKSetCharCheck(syntax::code, CharProcedure([](char character) {
                            // Going through an unsigned byte keeps characters above 127, such as
                            // accented letters, from becoming negative codes where char is signed.
                            return ErrorCode(static_cast<std::uint8_t>(filter_code_char(character)));
                        })));
    must(CKSetCharCheck(syntax::signed_amount,
                        CharProcedure([](char character) { return filter_decimal_char(character, true); })));
    must(CKSetCharCheck(syntax::amount,
                        CharProcedure([](char character) { return filter_decimal_char(character, false); })));

    for (const int integer : {syntax::integer, syntax::unsigned_integer})
        must(CKSetAdjust(integer, {.change_value = adjust_integer}));
    const auto change_amount = [](int action, std::string_view typed, FieldRef value) {
        const CompanyRules rules = company_rules();
        // The size of the value tells a single amount from a pair; a value of another size is left
        // as it is. The bytes are copied out and back because they need not be aligned for an
        // Amount.
        if (value.bytes.size() == sizeof(Amount)) {
            Amount amount;
            std::memcpy(&amount, value.bytes.data(), sizeof amount);
            adjust_amount(action, amount, rules, typed);
            std::memcpy(value.bytes.data(), &amount, sizeof amount);
        } else if (value.bytes.size() == sizeof(AmountPair)) {
            AmountPair pair;
            std::memcpy(&pair, value.bytes.data(), sizeof pair);
            adjust_amount_pair(action, pair, rules, shows_second_currency(), typed);
            std::memcpy(value.bytes.data(), &pair, sizeof pair);
        }
    };
    for (const int amount : {syntax::signed_amount, syntax::amount})
        must(CKSetAdjust(amount, {.change_value = change_amount}));
    // The year is taken at each use, so a program left open over New Year completes dates with the
    // new one.
    must(CKSetAdjust(syntax::date,
                     {.tidy_text = [](std::string& text) { complete_short_date(text, calendar_date(DTToday()).year); },
                      .change_value = step_date}));
    must(CKSetAdjust(syntax::account_code, {.tidy_text = [](std::string& text) {
                         add_account_separators(text, account_code_entry(session()));
                     }}));
}
