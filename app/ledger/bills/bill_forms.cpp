// The printed forms of the bills: a bank receipt and a bill of exchange, each with the company, the debtor, the
// debtor's bank and the amount in figures and in words.
#include "app/ledger/bills/bill_prints.h"
#include "app/print/print_front.h"
#include "app/shell/amount_words.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbcf.h"
#include "records/rules/words.h"

#include <array>

namespace {

constexpr std::size_t receipt_first_line = 44;
constexpr std::size_t receipt_second_line = 43;
constexpr std::size_t receipt_whole = 89;
constexpr std::size_t draft_whole = 52;

/// The first currency's whole units in words; the second's in words, "/" and its cents.
std::pair<std::string, std::string> amount_words(const AmountPair& amount) {
    const CompanyRules rules = company_rules();
    std::string first = format_amount_in_words(DNToInteger(amount.first), UnitsAs::Words);
    std::array<char, 120> field{};
    const std::size_t length = write_amount_words_field(field, amount.second, rules.decimals(AccountCurrency::Euro));
    return {std::move(first), std::string(without_padding(std::string_view(field.data(), length)))};
}

/// The town with its province after it, as an address is written.
Text<40> town_line(std::string_view town, std::string_view province) {
    std::string line(without_padding(town));
    if (!without_padding(province).empty())
        line += (line.empty() ? "" : " ") + std::string(without_padding(province));
    return Text<40>(line);
}

template <class Form>
void fill_common(Form& form, const DBEFRecord& bill, const DBBARecord& bank, const Text<25>& place_and_date) {
    FVCopyMatchingFields(bill, form);
    DBCFRecord customer{};
    if (db::value_or_reported(db::find(customer, PartyKey::by_code, bill.customer)) == 0)
        customer = DBCFRecord{};
    FVCopyMatchingFields(customer, form);
    FVCopyMatchingFields(bank, form);
    prn_fill_firm_fields(form);
    form.customer_town = town_line(customer.town.view(), customer.province.view());
    form.place_and_date = place_and_date;
    form.reference = Text<20>("Ns. Rif.  " + std::to_string(bill.head.number.get()));
}

template <class Form>
void fill_word_lines(Form& form, const AmountWordLines& first, const AmountWordLines& second) {
    form.first_words_line = Text<45>(first.first);
    form.first_words_line_2 = Text<44>(first.second);
    form.second_words_line = Text<45>(second.first);
    form.second_words_line_2 = Text<44>(second.second);
}

} // namespace

AmountWordLines bank_receipt_word_lines(std::string_view words) {
    AmountWordLines lines;
    if (words.size() > receipt_first_line) {
        lines.first = std::string(words.substr(0, receipt_first_line)) + "-";
        lines.second = std::string(words.substr(receipt_first_line, receipt_second_line)) + "#";
    } else {
        lines.first = std::string(words) + "#";
    }
    lines.whole = std::string(words.substr(0, receipt_whole)) + "#";
    return lines;
}

std::string draft_word_line(std::string_view words) { return std::string(words.substr(0, draft_whole)) + "#"; }

void fill_bill_form(ReportPrint& print, FourCharCode band, const DBEFRecord& bill, const DBBARecord& bank,
                    const Text<25>& place_and_date) {
    const auto [first, second] = amount_words(bill.amount);
    const AmountWordLines first_lines = bank_receipt_word_lines(first);
    const AmountWordLines second_lines = bank_receipt_word_lines(second);
    if (band == "ROE2"_cc) {
        bands::lirt::Roe2 form{};
        fill_common(form, bill, bank, place_and_date);
        form.company_town = town_line(session().company.town.view(), session().company.province.view());
        fill_word_lines(form, first_lines, second_lines);
        form.first_words = Text<90>(first_lines.whole);
        form.second_words = Text<90>(second_lines.whole);
        print.fill(band, form);
    } else {
        // The whole text of a bill of exchange is cut at its field, which can take the cents off a large amount:
        // the form prints the two lines, which always hold the whole text.
        bands::lirt::Roe3 form{};
        fill_common(form, bill, bank, place_and_date);
        fill_word_lines(form, first_lines, second_lines);
        form.first_words = Text<53>(draft_word_line(first));
        form.second_words = Text<53>(draft_word_line(second));
        print.fill(band, form);
    }
}
