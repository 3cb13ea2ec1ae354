/*
 * Checks the arithmetic of a VAT settlement with figures small enough to follow by hand. It covers
 * rounding to the units of the return, sharing retail takings among VAT rates by purchases, and
 * the settlement itself, from the registers' VAT to what is paid or carried on. The register
 * summaries and the carried balance are the settlement's inputs, and one period's carried balance
 * is meant to be the next one's input. A negative balance is a debt and a positive one a credit.
 */
#include "records/rules/vat_settlement.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

// Both years are set to lire, so the result does not depend on which of the two a calculation
// looks at.
CompanyRules lire_rules() {
    CompanyRules rules = euro_rules();
    rules.current_year_currency = rules.previous_year_currency = AccountCurrency::Lire;
    return rules;
}

// The two currencies treat the half differently: 12.50 euros go up to 13, while 12500 lire go down
// to 12 thousand and 12501 is the first amount to give 13. Negative amounts mirror the positive
// ones.
TEST(SettlementUnits, WholeEurosHalfUpAndThousandsOfLireWithFiveHundredDown) {
    struct Case {
        bool euro;
        Amount amount;
        Amount units;
        // What the units are worth when turned back into money. It is the rounded amount and not
        // the first one: 12.49 euros come back as 12.00.
        Amount back;
    };
    const Case cases[] = {
        {true, 12.49_dec, 12_dec, 12.00_dec},     {true, 12.50_dec, 13_dec, 13.00_dec},
        {true, -12.50_dec, -13_dec, -13.00_dec},  {true, 0_dec, 0_dec, 0_dec},
        {false, 12500_dec, 12_dec, 12000_dec},    {false, 12501_dec, 13_dec, 13000_dec},
        {false, -12501_dec, -13_dec, -13000_dec}, {false, 499_dec, 0_dec, 0_dec},
    };
    for (const Case& c : cases) {
        const CompanyRules rules = c.euro ? euro_rules() : lire_rules();
        const Amount units = to_settlement_units(rules, c.amount);
        EXPECT_EQ(units, c.units) << c.amount;
        EXPECT_EQ(from_settlement_units(rules, units), c.back) << c.amount;
    }
}

// The year's and the period's purchases are the same amount, so the shares come out alike
// whichever of them is used.
ResalePurchaseEntry resale(const char* code, const Percent& rate, const Amount& purchases) {
    return {.vat_code = Text<4>(code), .year_purchases = purchases, .rate = rate, .period_purchases = purchases};
}

TEST(Apportionment, TakingsFollowThePurchasesWithTheirVat) {
    const ResalePurchaseEntry table[] = {resale("22", 22_dec, 1000_dec), resale("10", 10_dec, 1000_dec)};
    const Apportionment a = apportion_takings(euro_rules(), table, 4640_dec);
    // An assertion that ends the test, since the lines below index both rates.
    ASSERT_EQ(a.rates.size(), 2u);
    EXPECT_EQ(a.gross_purchases, 2320_dec);
    // The purchases with VAT are 1220 and 1100, together 2320, and 1220 over 2320 is 52.586
    // percent to three decimals.
    EXPECT_EQ(a.rates[0].share, 52.586_dec);
    EXPECT_EQ(a.rates[1].share, 47.414_dec);
    EXPECT_EQ(a.shares, 100_dec);
    // The rounded share is applied: 52.586 percent of 4640 is 2439.9904. The VAT is then taken out
    // of the takings, 2439.99 times 22 over 122, which gives 440.00.
    EXPECT_EQ(a.rates[0].takings, 2439.99_dec);
    EXPECT_EQ(a.rates[1].takings, 2200.01_dec);
    EXPECT_EQ(a.rates[0].vat, 440.00_dec);
    EXPECT_EQ(a.rates[1].vat, 200.00_dec);
    EXPECT_EQ(a.vat, 640.00_dec);
    // The takings include their VAT, so the taxable is what remains: 4640 less 640.
    EXPECT_EQ(a.taxable, 4000.00_dec);
    EXPECT_FALSE(a.takings_without_basis);
}

TEST(Apportionment, TheLargestShareTakesWhatRoundingLeaves) {
    // Three equal thirds round to 33.333 each; the first of the largest takes the missing thousandth.
    const ResalePurchaseEntry table[] = {resale("22", 22_dec, 100_dec), resale("23", 22_dec, 100_dec),
                                         resale("24", 22_dec, 100_dec), resale("04", 4_dec, 0_dec)};
    const Apportionment a = apportion_takings(euro_rules(), table, 100_dec);
    EXPECT_EQ(a.rates[0].share, 33.334_dec);
    EXPECT_EQ(a.rates[1].share, 33.333_dec);
    // A rate without purchases has no share and so no takings, and it takes no part in the
    // rounding left over.
    EXPECT_EQ(a.rates[3].takings, 0_dec);
    EXPECT_EQ(a.rates[1].takings, 33.33_dec);
    // Rounding is settled a second time on the money: three times 33.33 is 99.99, and the missing
    // cent goes to the same first rate.
    EXPECT_EQ(a.rates[0].takings, 33.34_dec);
}

TEST(Apportionment, WithoutPurchasesNoVatIsApportionedAndTheTakingsAreFlagged) {
    const ResalePurchaseEntry table[] = {resale("22", 22_dec, 0_dec)};
    const Apportionment a = apportion_takings(euro_rules(), table, 500_dec);
    EXPECT_TRUE(a.vat.is_zero());
    EXPECT_TRUE(a.takings_without_basis);
    // The flag needs takings to share: an empty table with takings of zero does not raise it.
    EXPECT_FALSE(apportion_takings(euro_rules(), {}, 0_dec).takings_without_basis);
}

RegisterVatSummary register_of(RegisterType type, const Amount& taxable, const Amount& vat) {
    return {.vat_register = Text<2>(type == RegisterType::Purchases ? "A" : "V"),
            .type = type,
            .vat = vat,
            .ordinary_taxable = taxable};
}

// Sales VAT of 2200 less purchases VAT of 880 leaves 1320. At a pro-rata of 60 just 528 of the 880
// is deducted, which leaves 1672. Interest of 1 percent on 1320 adds 13.20.
TEST(Settlement, January) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* name;
        bool units;
        // An empty pro-rata deducts the VAT in full, so "no deduction" cannot be written as zero
        // and has its own constant.
        Percent pro_rata;
        Percent interest;
        Amount to_pay;
    };
    const Case cases[] = {
        {"to the cent", false, {}, {}, 1320.00_dec},
        {"in whole euros", true, {}, {}, 1320.00_dec},
        {"pro-rata 60", false, 60_dec, {}, 1672.00_dec},
        {"no deduction", false, no_deduction_pro_rata, {}, 2200.00_dec},
        {"quarterly at 1%", false, {}, 1_dec, 1333.20_dec},
    };
    for (const Case& c : cases) {
        const RegisterVatSummary registers[] = {
            register_of(RegisterType::Sales, 10000_dec, 2200_dec),
            register_of(RegisterType::Purchases, 4000_dec, pro_rata_vat(rules, c.pro_rata, 880_dec))};
        const SettlementFigures f = compute_settlement(
            rules, registers, {.in_units = c.units, .first_period = true, .quarterly_interest = c.interest});
        EXPECT_EQ(f.vat_payable, 2200_dec) << c.name;
        EXPECT_EQ(f.sales_taxable, 10000_dec) << c.name;
        EXPECT_EQ(f.to_pay, c.to_pay) << c.name;
        EXPECT_EQ(f.amount_due, c.to_pay) << c.name;
        EXPECT_TRUE(f.carried_balance().is_zero()) << c.name;
    }
}

// With a minimum of 25.82, a debt of 20 is not paid and goes on as -20. Added to the next period's
// 30 it makes 50, which passes the minimum and is paid, leaving nothing to carry.
TEST(Settlement, BalancesCarriedToTheNextPeriod) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* name;
        Amount sales_vat;
        Amount purchases_vat;
        // The balance from the period before, with its sign: -20 is a debt and shows as a previous
        // debit of 20, without the sign. A credit of 300 goes to the annual credit in the year's
        // first period and to the previous credit in another one.
        Amount carried_in;
        bool first_period;
        Amount to_pay;
        Amount carried_out;
        Amount previous_debit;
        Amount previous_credit;
        Amount annual_credit;
    };
    const Case cases[] = {
        {"a debt below the minimum is not paid but carried", 120_dec, 100_dec, {}, false, 0_dec, -20_dec, {}, {}, {}},
        {"the carried debt is the next period's previous debit",
         100_dec,
         100_dec,
         -20_dec,
         false,
         0_dec,
         -20_dec,
         20_dec,
         {},
         {}},
        {"a carried debt paid with the next one", 130_dec, 100_dec, -20_dec, false, 50_dec, 0_dec, 20_dec, {}, {}},
        {"a credit is carried", 100_dec, 400_dec, {}, false, 0_dec, 300_dec, {}, {}, {}},
        {"a credit in the year's first period is the annual credit",
         500_dec,
         100_dec,
         300_dec,
         true,
         100_dec,
         0_dec,
         {},
         {},
         300_dec},
        {"in another period it is the previous credit",
         500_dec,
         100_dec,
         300_dec,
         false,
         100_dec,
         0_dec,
         {},
         300_dec,
         {}},
    };
    for (const Case& c : cases) {
        const RegisterVatSummary registers[] = {register_of(RegisterType::Sales, 0_dec, c.sales_vat),
                                                register_of(RegisterType::Purchases, 0_dec, c.purchases_vat)};
        const SettlementFigures f = compute_settlement(
            rules, registers,
            {.first_period = c.first_period, .carried_balance = c.carried_in, .minimum_payment = 25.82_dec});
        EXPECT_EQ(f.to_pay, c.to_pay) << c.name;
        EXPECT_EQ(f.carried_balance(), c.carried_out) << c.name;
        EXPECT_EQ(f.previous_debit, c.previous_debit) << c.name;
        EXPECT_EQ(f.previous_credit, c.previous_credit) << c.name;
        EXPECT_EQ(f.annual_credit_deducted, c.annual_credit) << c.name;
    }
}

// VAT not yet chargeable is taken out and what has become chargeable is put back: 220 less 100
// plus 30, less 20 plus 5, gives 135. The split payment's 40 is then taken off, as it is not paid
// here, and 95 remains.
TEST(Settlement, DeferredVatIsDueWhenItBecomesChargeable) {
    RegisterVatSummary sales = register_of(RegisterType::Sales, 1000_dec, 220_dec);
    sales.deferred_vat = 100_dec;
    sales.deferred_now_payable = 30_dec;
    sales.cash_basis_vat = 20_dec;
    sales.cash_basis_now_payable = 5_dec;
    sales.split_payment_vat = 40_dec;
    const RegisterVatSummary registers[] = {sales};
    const SettlementFigures f = compute_settlement(euro_rules(), registers, {});
    EXPECT_EQ(f.vat_payable_with_split_payment, 135_dec);
    EXPECT_EQ(f.vat_payable, 95_dec);
    EXPECT_EQ(f.split_payment_vat, 40_dec);
    EXPECT_EQ(f.to_pay, 95_dec);
}

} // namespace
