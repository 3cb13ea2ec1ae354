#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <sstream>

namespace {

Amount read(std::istream& in) {
    std::string text;
    in >> text;
    Amount value;
    EXPECT_OK(DNFromText(own_scale, Rounding::Cut, text, value)) << text;
    return value;
}

int read_int(std::istream& in) {
    int value = 0;
    in >> value;
    return value;
}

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
    if (result == expected && result.scale() == expected.scale())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << DNToText(result) << " in place of " << DNToText(expected);
}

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
            const RowTotals totals = calc_row_totals(rules, {{}, price}, quantity, expression);
            ASSERT_TRUE(same(totals.gross.second, read(in))) << line;
            ASSERT_TRUE(same(totals.discount.second, read(in))) << line;
            ASSERT_TRUE(same(totals.net.second, read(in))) << line;
            ASSERT_TRUE(same(totals.unit.second, read(in))) << line;
        }
    }
    EXPECT_GT(cases, 2500);
}

} // namespace
