/*
 * Checks the money rules against two Python models, which print one case a line: the inputs
 * followed by the expected results. The C++ side reads the tokens from left to right, runs the
 * rule on the inputs and compares each result with the next token. The order of the read calls is
 * therefore the file format, and a read added, dropped or moved shifts everything after it on that
 * line. Both tests end by checking how many cases ran, since a model that printed nothing would
 * otherwise pass.
 */
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/document_totals.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "resources/archives/rules.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <sstream>
#include <vector>

namespace {

// The number keeps the decimals it was written with, because same compares the scale as well as
// the value.
Amount read(std::istream& in) {
    std::string text;
    in >> text;
    Amount value;
    EXPECT_OK(DNFromText(own_scale, Rounding::Cut, text, value)) << text;
    return value;
}

// Yields 0 when the line has run out, so a missing token is not reported here but shows up in a
// later comparison.
int read_int(std::istream& in) {
    int value = 0;
    in >> value;
    return value;
}

// Takes six numbers: decimals of amounts and prices for the first currency, the same for the
// second, decimals of quantities, and one account currency that serves both years. The price
// currency is not in the line and is set to Euro.
CompanyRules read_company(std::istream& in) {
    CompanyRules rules;
    rules.first.amounts = read_int(in);
    rules.first.prices = read_int(in);
    rules.second.amounts = read_int(in);
    rules.second.prices = read_int(in);
    rules.quantity_decimals = read_int(in);
    rules.current_year_currency = rules.previous_year_currency = AccountCurrency(read_int(in));
    rules.price_currency = AccountCurrency::Euro;
    return rules;
}

/// Equal to the digit: the same value at the same number of decimals.
testing::AssertionResult same(const Amount& result, const Amount& expected) {
    // 1.5 and 1.50 are equal as values but have one and two decimals, so a result rounded to the
    // wrong scale fails here.
    if (result == expected && result.scale() == expected.scale())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << DNToText(result) << " in place of " << DNToText(expected);
}

// The first word of a line picks the rule; a line that is none of the three named kinds is read as
// a document row. The first difference ends the test, with the whole line in the message so that
// the case can be repeated.
TEST(RulesModel, AgreesWithPythonDecimal) {
    const ProgramResult python = run_python("tests/records/rules_model.py");
    ASSERT_EQ(python.exit_code, 0) << python.errors;
    std::istringstream lines(python.output);
    int cases = 0;
    for (std::string line; std::getline(lines, line); ++cases) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        const CompanyRules rules = read_company(in);
        if (kind == "percent") {
            // Declarators of one declaration are evaluated in order, so the percentage is surely
            // read before the amount.
            const Amount percentage = read(in), amount = read(in);
            const auto extra = read_int(in) ? ExtraRounding::Yes : ExtraRounding::No;
            const auto currency = AccountCurrency(read_int(in));
            const auto precision = read_int(in) ? Precision::Prices : Precision::Amounts;
            ASSERT_TRUE(same(calc_percent_of_amount(rules, percentage, amount, extra, currency, precision), read(in)))
                << line;
        } else if (kind == "included") {
            const Percent rate = to_percent(read(in));
            const Amount gross = read(in);
            const auto currency = AccountCurrency(read_int(in));
            const auto precision = read_int(in) ? Precision::Prices : Precision::Amounts;
            ASSERT_TRUE(same(calc_included_percent(rules, rate, gross, currency, precision), read(in))) << line;
        } else if (kind == "convert") {
            // One amount goes through four conversions, and the model lists their results in just
            // this order: amount and price to the first currency, then amount and price to the
            // second.
            const Amount amount = read(in);
            ASSERT_TRUE(same(convert_amount_to_c1(rules, amount), read(in))) << line;
            ASSERT_TRUE(same(convert_price_to_c1(rules, amount), read(in))) << line;
            ASSERT_TRUE(same(convert_amount_to_c2(rules, amount), read(in))) << line;
            ASSERT_TRUE(same(convert_price_to_c2(rules, amount), read(in))) << line;
        } else {
            const Amount price = read(in);
            const Quantity quantity = to_quantity(read(in));
            std::string expression;
            in >> expression;
            // The price is given in the second currency only, and accordingly only the second half
            // of each total is compared.
            const RowTotals totals = calc_row_totals(rules, {{}, price}, quantity, expression);
            ASSERT_TRUE(same(totals.gross.second, read(in))) << line;
            ASSERT_TRUE(same(totals.discount.second, read(in))) << line;
            ASSERT_TRUE(same(totals.net.second, read(in))) << line;
            ASSERT_TRUE(same(totals.unit.second, read(in))) << line;
        }
    }
    EXPECT_GT(cases, 2500);
}

/// A text of the model, where "-" stands for a blank one.
std::string read_text(std::istream& in) {
    // Tokens are split at white space, so a text that is empty could not be written as such: it
    // would vanish and shift the reads that follow.
    std::string text;
    in >> text;
    return text == "-" ? std::string() : text;
}

AmountPair read_pair(std::istream& in) {
    const Amount first = read(in);
    return {first, read(in)};
}

testing::AssertionResult same(const AmountPair& result, const AmountPair& expected) {
    // Only a difference in the first currency is named in the message; one without that note
    // concerns the second.
    if (auto first = same(result.first, expected.first); !first)
        return first << " (first currency)";
    return same(result.second, expected.second);
}

// Each line is a whole document taken through the chain: rows, VAT summary, totals, instalments.
// What one step returns feeds the next, so the first wrong figure points to the step at fault.
TEST(RulesModel, DocumentsAgreeWithPythonDecimal) {
    const ProgramResult python = run_python("tests/records/document_totals_model.py");
    ASSERT_EQ(python.exit_code, 0) << python.errors;
    std::istringstream lines(python.output);
    int documents = 0, refused = 0;
    for (std::string line; std::getline(lines, line); ++documents) {
        std::istringstream in(line);
        CompanyRules rules = read_company(in);
        rules.selected_year = FiscalYear::Current;
        VatSummarySettings settings;
        settings.charges_line = ChargesVatRate(read_int(in));
        settings.fixed_code = read_text(in);
        settings.fixed_rate = to_percent(read(in));
        // Initializers in braces are evaluated from left to right, so the discount is read before
        // the charges.
        const VatSummaryHead head{.global_discount = DiscountText(read_text(in)), .charges = read_pair(in)};
        TBPGRecord term;
        term.code = "RATE";
        term.instalment_count = static_cast<std::int16_t>(read_int(in));
        term.kind = PaymentKind(read_int(in));
        rules.stamp_per_thousand = to_percent(read(in));
        term.split = InstalmentSplit::Equal;
        term.due_day_kind = DueDayKind::Regular;
        term.intervals[0] = 30;
        term.intervals[1] = 30;

        std::vector<VatSummaryRow> rows;
        for (int count = read_int(in); count > 0; --count) {
            DocumentRowInput row;
            row.article = "A";
            row.price = read_pair(in);
            row.quantity = to_quantity(read(in));
            row.discount = read_text(in);
            row.markup = to_percent(read(in));
            row.vat_code = read_text(in);
            row.vat_rate = to_percent(read(in));
            row.unit_cost = read_pair(in);
            // The row's figures already take the document's global discount into account, so the
            // head has to be read before the rows.
            const auto figures = compute_document_row(rules, row, head.global_discount.view());
            ASSERT_OK(figures.error()) << line;
            rows.push_back(vat_summary_row(row, figures.value()));
        }
        const auto summary = compute_vat_summary(rules, settings, rows, head);
        const std::string outcome = read_text(in);
        // The model writes ok, many or another word for charges that find no VAT line. A refused
        // document has no figures to compare, yet still counts as a document because the loop
        // header does the counting.
        if (outcome != "ok") {
            EXPECT_EQ(summary.error(), outcome == "many" ? more_than_eight_vat_codes : msg::charges_on_no_vat_line)
                << line;
            ++refused;
            continue;
        }
        ASSERT_OK(summary.error()) << line;
        const int used = read_int(in);
        ASSERT_EQ(summary.value().used_lines(), used) << line;
        for (int i = 0; i < used; ++i) {
            const VatSummaryLine& got = summary.value().lines[i];
            ASSERT_EQ(got.code, read_text(in)) << line;
            for (const AmountPair* figure : {&got.gross, &got.discounted, &got.discount, &got.taxable, &got.vat})
                ASSERT_TRUE(same(*figure, read_pair(in))) << "line " << i << ": " << line;
        }
        EXPECT_EQ(summary.value().charges_line, read_int(in)) << line;
        ASSERT_TRUE(same(summary.value().cost, read_pair(in))) << line;

        const DocumentTotals totals =
            compute_document_totals(rules, summary.value(),
                                    {.date = DTDayFromYMD(2026, 3, 15), .charges_to_customer = YesNo::Yes}, &term)
                .value();
        for (const AmountPair* figure : {&totals.taxable, &totals.vat, &totals.stamp.amount, &totals.total})
            ASSERT_TRUE(same(*figure, read_pair(in))) << line;
        // Instalments are compared only for a company that keeps its accounts in Euro; for others
        // the line is left here.
        if (rules.current_year_currency != AccountCurrency::Euro)
            continue;
        const std::vector<InstalmentEntry> instalments =
            compute_instalments(rules, DTDayFromYMD(2026, 3, 15), totals.instalment_taxable(rules), totals.vat, term);
        ASSERT_EQ(instalments.size(), static_cast<std::size_t>(term.instalment_count)) << line;
        for (const InstalmentEntry& instalment : instalments) {
            // The parts are read into variables first because the order in which function
            // arguments are evaluated is not fixed. The model writes the day first, whereas
            // DTDayFromYMD takes the year first.
            const int d = read_int(in), m = read_int(in), y = read_int(in);
            EXPECT_EQ(instalment.due, DTDayFromYMD(y, m, d)) << line;
            ASSERT_TRUE(same(instalment.amount.second, read(in))) << line;
        }
    }
    EXPECT_GT(documents, 900);
    // Makes sure that the refusals are exercised too and not only the documents that succeed.
    EXPECT_GT(refused, 20);
}

} // namespace
