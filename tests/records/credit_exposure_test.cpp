/*
 * Checks that the residual credit is the limit less open items, bills falling due and goods to be
 * invoiced, and that a customer is beyond its credit only when that residual is strictly below
 * minus the threshold.
 */
#include "records/rules/credit_exposure.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

AmountPair euros(const Amount& amount) { return {{}, amount}; }

TEST(CreditExposure, TheResidualCreditIsTheCreditLessTheThreeExposures) {
    const CompanyRules rules = euro_rules();
    DBCFRecord customer{};
    customer.credit_limit = euros(1000_dec);
    customer.open_items_balance = euros(700_dec);
    customer.bills_falling_due = euros(200_dec);
    customer.to_be_invoiced = euros(150_dec);
    // 1000 - 700 - 200 - 150 = -50: an exposure above the limit stays negative and is not cut to
    // zero.
    EXPECT_EQ(residual_credit(rules, customer).second, -50_dec);
    EXPECT_EQ(residual_credit(rules, DBCFRecord{}).second, 0_dec) << "no credit and no exposure";
}

TEST(CreditExposure, ACustomerIsBeyondItsCreditOnlyBelowMinusTheThreshold) {
    const CompanyRules rules = euro_rules();
    const struct {
        Amount residual, threshold;
        bool beyond;
    } cases[] = {
        {-50_dec, 0_dec, true},   {0_dec, 0_dec, false},      {-0.01_dec, 0_dec, true},
        {-50_dec, 50_dec, false}, {-50.01_dec, 50_dec, true}, {10_dec, 0_dec, false},
    };
    // A residual of -50 with a threshold of 50 is still within the credit.
    int n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(is_beyond_credit(rules, euros(c.residual), euros(c.threshold)), c.beyond) << "case " << n++;
}

} // namespace
