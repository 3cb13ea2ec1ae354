// The figure of the archive's check of the balances: what an item's euro balance differs from its lire converted.
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "tests/records/euro_company.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveBalanceCheck, DifferenceIsInCentsWhicheverCurrencyTheYearIsKeptIn) {
    CompanyRules lire_year = euro_rules();
    lire_year.current_year_currency = lire_year.previous_year_currency = AccountCurrency::Lire;
    const struct {
        const char* what;
        AmountPair balance;
        Amount difference;
    } cases[] = {
        {"the two agree", {1936270_dec, 1000_dec}, 0_dec},
        {"1,000 lire and no euro", {1000_dec, 0_dec}, -0.52_dec},
        {"a euro too many", {1936270_dec, 1001_dec}, 1_dec},
        {"a credit note a cent short", {-193627_dec, -99.99_dec}, 0.01_dec},
    };
    for (const CompanyRules& rules : {euro_rules(), lire_year})
        for (const auto& c : cases)
            EXPECT_EQ(euro_balance_difference(rules, c.balance), c.difference) << c.what;
}

} // namespace
