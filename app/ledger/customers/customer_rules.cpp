/*
 * Turns a customer's field values into codes, amounts and bank texts from the arguments and fixed
 * constants alone; nothing is kept between calls. The nation lookup gives the country entry by
 * which the VAT format is chosen, and the residual credit is the pair that the over-credit test
 * reads. The related code and the bank texts share one helper that drops trailing spaces.
 */
#include "app/ledger/customers/customer_rules.h"

#include "records/rules/amounts.h"
#include "records/rules/codes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {

/// The edit format of an Italian VAT number.
constexpr std::uint16_t italian_vat_number_format = 0x1000;

/// The nations of the European Union and their places in the list of Union countries.
constexpr std::array<std::pair<int, int>, 28> union_nations = {{
    {17, 13}, {23, 1},   {36, 27},  {44, 25},  {50, 17},  {64, 3},   {71, 18},  {77, 14},  {78, 6},   {82, 2},
    {89, 4},  {109, 8},  {112, 9},  {121, 19}, {126, 20}, {127, 10}, {135, 21}, {164, 11}, {174, 22}, {175, 12},
    {179, 7}, {181, 28}, {195, 16}, {204, 23}, {205, 24}, {208, 5},  {215, 15}, {235, 26},
}};

// Cuts spaces at the end only; a blank text gives an empty view. The result points into the
// caller's characters and must not outlive them.
std::string_view trimmed(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

} // namespace

std::uint16_t vat_number_edit_format(int iso_country) {
    return iso_country == home_iso_country ? italian_vat_number_format : 0;
}

int iso_country_of_nation(int nation) {
    // Nation 112 finds 9, the value of home_iso_country; a nation without a row gives 30, which no
    // row uses.
    const auto found = std::ranges::find(union_nations, nation, &std::pair<int, int>::first);
    return found == union_nations.end() ? outside_union : found->second;
}

std::optional<Text<6>> make_auto_cf_code(int number) {
    if (number < 0 || number > last_automatic_number)
        return std::nullopt;
    // Six characters and the terminator fit here: 42 becomes "C00042".
    char code[8];
    std::snprintf(code, sizeof code, "C%05d", number);
    return Text<6>(std::string_view(code, 6));
}

AmountPair residual_credit(const CompanyRules& rules, const AmountPair& limit, const AmountPair& exposure,
                           const AmountPair& bills, const AmountPair& to_invoice) {
    AmountPair residual = limit;
    // The last argument is reduced in place: 1000 less 600, 300 and 200 ends at -100, which is
    // over credit.
    subtract_amount_pair(rules, exposure, residual);
    subtract_amount_pair(rules, bills, residual);
    subtract_amount_pair(rules, to_invoice, residual);
    return residual;
}

bool is_over_credit(const AmountPair& residual, AccountCurrency accounts_currency) {
    return (accounts_currency == AccountCurrency::Lire ? residual.first : residual.second).is_negative();
}

Text<6> related_code(char letter, std::string_view code, char filler) {
    std::string result(6, filler);
    result[0] = letter;
    const std::string_view kept = trimmed(code.substr(0, std::min<std::size_t>(code.size(), 6)));
    // The loop skips place 0 to keep the new letter: 'B', "C12" and filler '0' give "B12000".
    for (std::size_t i = 1; i < kept.size(); ++i)
        result[i] = kept[i];
    return Text<6>(result);
}

char bank_check_letter(std::string_view abi, std::string_view cab, std::string_view account) {
    const std::string code = std::string(abi) + std::string(cab) + std::string(trimmed(account));
    // Five characters of ABI, five of CAB and twelve of account make 22; an account of eleven
    // gives a blank.
    return code.size() < 22 ? ' ' : compute_cin_letter(std::string_view(code).substr(0, 22));
}

std::string national_bank_code(char cin, std::string_view abi, std::string_view cab, std::string_view account) {
    return std::string(1, cin) + std::string(abi) + std::string(cab) + std::string(trimmed(account));
}

Text<12> iban_account(std::string_view account) {
    // The cut to 12 comes before the subtraction below, which therefore cannot go under zero;
    // seven characters get five zeros in front.
    const std::string_view kept = trimmed(account.substr(0, std::min<std::size_t>(account.size(), 12)));
    if (kept.empty())
        return Text<12>();
    std::string shown(12 - kept.size(), '0');
    shown += kept;
    return Text<12>(shown);
}

std::string mail_link(std::string_view address) {
    std::string link = "mailto:";
    for (const char c : address)
        link += c == '?' ? std::string_view("%3F") : std::string_view(&c, 1);
    return link;
}
