/*
 * Checks and completes fixed-format codes, and converts between deposit codes, title numbers and
 * sums per state. The bank checks are nested: the longer code is stripped down to the national
 * one, whose letter is then computed again and compared. Bar codes are filled up to 12 digits
 * before their check digit is worked out. Title numbers count from 0, but the range given to the
 * sums counts from 1.
 */
#include "records/rules/codes.h"

#include "framework/runtime/text_tools.h"
#include "records/rules/amounts.h"

#include <algorithm>

namespace {

bool is_capital(char character) { return character >= 'A' && character <= 'Z'; }

/// What a character of a bank code counts: a digit its value, a capital its place in the alphabet.
int bank_value(char character) { return TXIsDigit(character) ? character - '0' : character - 'A'; }

} // namespace

char compute_cin_letter(std::string_view code) {
    // The published table of the odd positions of the national bank code.
    static constexpr int odd_values[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                           20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    // The loop below reads 22 characters without further checks; what follows them is ignored.
    if (code.size() < 22)
        return ' ';
    int sum = 0;
    for (std::size_t i = 0; i < 22; ++i) {
        const char character = code[i];
        if (!TXIsDigit(character) && !is_capital(character))
            return ' ';
        const int value = bank_value(character);
        // The index starts at 0, so even indexes are the odd positions of the code. Digits and
        // letters share the table: '1' and 'B' both count 1, which adds 0 at index 0 but 1 at
        // index 1.
        sum += i % 2 == 0 ? odd_values[value] : value;
    }
    return static_cast<char>('A' + sum % 26);
}

bool check_bban(std::string_view code) {
    // The length is tested first because an empty code has no first character to read.
    return code.size() == 23 && is_capital(code[0]) &&
           std::ranges::all_of(code, [](char c) { return TXIsDigit(c) || is_capital(c); }) &&
           compute_cin_letter(code.substr(1)) == code[0];
}

bool check_iban(std::string_view code) { return code.size() == 27 && check_bban(code.substr(4)); }

char ean13_check_char(std::string_view code) {
    // The length test must come first, since the range below would otherwise run past the end of a
    // short code.
    if (code.size() < 12 || !std::all_of(code.begin(), code.begin() + 12, TXIsDigit))
        return '0';
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (code[i] - '0') * (i % 2 == 1 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool complete_ean13(Text<16>& code) {
    const std::string_view view = code.view();
    // The length 2 is given because the set holds a NUL, at which a plain literal would end.
    // Without a blank or NUL the search gives npos, and the minimum falls back to the full size.
    const std::size_t length = std::min(view.find_first_of(std::string_view(" \0", 2)), view.size());
    if (length == 0)
        return false;
    // A code of 13 digits loses its last one and gets it computed again. A shorter one is filled
    // from the left: 123 becomes 000000000123, whose weighted sum 3 + 2 + 9 = 14 gives the check
    // digit 6.
    std::string digits(view.substr(0, std::min<std::size_t>(length, 12)));
    digits.insert(0, 12 - digits.size(), '0');
    digits += ean13_check_char(digits);
    code = digits;
    return true;
}

bool is_numeric_code(std::string_view code) {
    const std::size_t end = std::min(code.find(' '), code.size());
    // A blank code passes, as it has no character that breaks the rule; completing it then returns
    // false.
    return std::all_of(code.begin(), code.begin() + end, TXIsDigit) &&
           std::all_of(code.begin() + end, code.end(), [](char c) { return c == ' '; });
}

bool complete_ean13_if_numeric(Text<16>& code) { return is_numeric_code(code.view()) && complete_ean13(code); }

Text<2> make_deposit_title_code(int position) {
    // The codes jump after 30: position 29 gives 30, position 30 gives 50 and position 39 gives
    // 59.
    const int number = position < 30 ? position + 1 : position + 20;
    const char digits[] = {static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
    return Text<2>(std::string_view(digits, 2));
}

std::optional<int> decode_two_char_number(const Text<2>& code) {
    if (!TXIsDigit(code[0]) || !TXIsDigit(code[1]))
        return std::nullopt;
    const int number = (code[0] - '0') * 10 + code[1] - '0';
    if (number >= 1 && number <= 30)
        return number - 1;
    // Codes in the gap share the last number before it, so encoding that number again gives 30,
    // not the code read.
    if (number > 30 && number < 50)
        return 29;
    if (number >= 50 && number <= 59)
        return number - 20;
    // Left over are 00 and 60 to 99.
    return std::nullopt;
}

std::array<Quantity, 5> sum_qty_by_deposit_class(const CompanyRules& rules, const DepositClasses& classes,
                                                 std::span<const Quantity> quantities, int first, int last) {
    std::array<Quantity, 5> sums{};
    // The end is cut to the titles and quantities that exist, so a range that is too wide is
    // shortened and an inverted one gives zeros.
    const int end = std::min<int>({last, deposit_title_count, static_cast<int>(quantities.size())});
    for (int position = std::max(first, 1); position <= end; ++position) {
        const Quantity& quantity = quantities[position - 1];
        add_quantity(rules, quantity, sums[4]);
        const int state = classes.state[position - 1];
        if (state >= 0 && state < 4)
            add_quantity(rules, quantity, sums[state]);
    }
    // This must follow the loop, when the sum of state 0 is complete. With 5 in state 0 and 10 in
    // state 1, the results are 5 and 15, and the overall sum stays 15.
    add_quantity(rules, sums[0], sums[1]);
    return sums;
}

Quantity calc_quantity_in_unit(const CompanyRules& rules, const Text<4>& unit, const Quantity& quantity,
                               const Text<4>& other_unit, const Quantity& factor) {
    Quantity result = quantity;
    mul_quantity(rules, unit == other_unit ? Quantity(1_dec) : factor, result);
    return result;
}
