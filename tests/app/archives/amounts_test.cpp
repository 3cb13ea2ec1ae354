/*
 * Checks that currency conversion, rounding, row totals and posting rules follow the company set
 * up for the session. A TestCompany comes first in each test, and changes to its status, year or
 * exchange rate show in the calls that follow. Posting loads a CompanyRules of its own, which has
 * to agree with the session's.
 */
#include "app/archives/amounts.h"
#include "database/posting/company.h"
#include "framework/runtime/international.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

TEST(SessionAmounts, FollowTheSelectedYear) {
    TestCompany company;
    company.change([](SystemStatus& status) {
        status.previous_year_currency = AccountCurrency::Lire;
        status.first_price_decimals = 1;
        status.second_price_decimals = 4;
        status.quantity_decimals = 3;
    });
    using Presets = std::array<std::int16_t, 6>;

    EXPECT_TRUE(is_currency_changeover());
    // At 1936.27 lire to the euro, 1.00 gives 1936: the lire side is rounded to whole units.
    EXPECT_EQ(fill_amount_pair_from_cur(1.00_dec), (AmountPair{1936_dec, 1.00_dec}));
    EXPECT_EQ(sum_amounts(1.254_dec, 1_dec), 2.25_dec);
    EXPECT_EQ(international().preset_decimals, (Presets{2, 3, 0, 4, 2, 1}));

    company.select_year(FiscalYear::Previous);
    EXPECT_EQ(fill_amount_pair_from_cur(10000_dec), (AmountPair{10000_dec, 5.16_dec}));
    // The sum is 2.254 in both years: 2.25 in euro above, whole lire here.
    EXPECT_EQ(sum_amounts(1.254_dec, 1_dec), 2_dec);
    EXPECT_EQ(international().preset_decimals, (Presets{1, 3, 0, 4, 2, 1}));
}

TEST(SessionAmounts, TheRateComesFromTheTableOfCurrencies) {
    TestCompany company;
    EXPECT_EQ(company_rules().exchange_rate, 1936.27_dec);
    company.set_exchange_rate(2000_dec);
    EXPECT_EQ(convert_amount_to_c1(1.00_dec), 2000_dec);
}

TEST(SessionAmounts, PostingRulesLoadTheSameCompany) {
    TestCompany company;
    company.change([](SystemStatus& status) { status.second_price_decimals = 4; });

    CompanyRules rules;
    ASSERT_EQ(db::load_company_rules(rules), ok);
    // 10000 / 1936.27 = 5.16457, kept to the four decimals set above.
    EXPECT_EQ(convert_price_to_c2(rules, 10000_dec), 5.1646_dec);
    EXPECT_EQ(rules.current_year, company_rules().current_year);
}

} // namespace

#include "app/archives/discounts.h"
#include "app/shell/dictionary.h"

namespace {

TEST(SessionAmounts, RowsAndTermsUseTheCompanysDecimalsAndDiscounts) {
    TestCompany company("TBSC code=A1 expression=20");
    company.change([](SystemStatus& status) { status.second_price_decimals = 3; });
    const RowTotals totals = calc_row_totals({{}, 10_dec}, 3_dec, "/A1");
    // 3 x 10 = 30, less the 20% that code A1 stands for, is 24.
    EXPECT_EQ(totals.net.second, 24_dec);
    EXPECT_EQ(calc_row_totals({{}, 10_dec}, 7_dec, "10").unit.second, 9.000_dec);

    ASSERT_OK(open_data_dictionary());
    load_dive_text();
    EXPECT_EQ(session().various_text, "Diversi");
    close_data_dictionary();
}

} // namespace
