#include "records/rules/commission_amounts.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

TEST(CommissionFigures, TheRatesOfTheRowsNetTotalAfterBothDiscounts) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* what;
        CommissionTerms terms;
        CommissionFigures expected;
    } const cases[] = {
        {"an invoice row at 5 %",
         {.unit_price = euro(251.37_dec), .quantity = 1_dec, .fixed_rate = 5_dec},
         {euro(251.37_dec), euro(251.37_dec), euro(12.57_dec), {}, euro(12.57_dec)}},
        {"its second row",
         {.unit_price = euro(49_dec), .quantity = 2_dec, .fixed_rate = 5_dec},
         {euro(98_dec), euro(49_dec), euro(4.90_dec), {}, euro(4.90_dec)}},
        // 30,00 less 10 % is 27,00, less 5 % 25,65; its 3 % is 0,7695 and its 2 % 0,513.
        {"the row's and the document's discounts, and both rates",
         {.unit_price = euro(10_dec),
          .quantity = 3_dec,
          .discount = "10",
          .global_discount = "5",
          .fixed_rate = 3_dec,
          .variable_rate = 2_dec},
         {euro(25.65_dec), euro(8.55_dec), euro(0.77_dec), euro(0.51_dec), euro(1.28_dec)}},
        {"a net unit value at the price decimals",
         {.unit_price = euro(1_dec), .quantity = 3_dec, .global_discount = "10", .variable_rate = 10_dec},
         {euro(2.70_dec), euro(0.90_dec), {}, euro(0.27_dec), euro(0.27_dec)}},
        {"a zero quantity divides nothing", {.unit_price = euro(10_dec), .quantity = 0_dec, .fixed_rate = 5_dec}, {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(compute_commission_figures(rules, each.terms), each.expected) << each.what;
}

TEST(CommissionFigures, EachCurrencyAtItsOwnDecimals) {
    CompanyRules rules = euro_rules();
    const CommissionFigures figures = compute_commission_figures(
        rules, {.unit_price = {23913_dec, 12.35_dec}, .quantity = 7_dec, .fixed_rate = 3_dec, .variable_rate = 1_dec});
    EXPECT_EQ(figures.net_total, (AmountPair{167391_dec, 86.45_dec}));
    EXPECT_EQ(figures.fixed, (AmountPair{5022_dec, 2.59_dec}));
    EXPECT_EQ(figures.variable, (AmountPair{1674_dec, 0.86_dec}));
    EXPECT_EQ(figures.total, (AmountPair{6696_dec, 3.45_dec}));
}

} // namespace
