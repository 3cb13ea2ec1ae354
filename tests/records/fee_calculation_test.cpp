/*
 * Checks the calculation of a professional's fee: its taxable part, the tax withheld, the INPS and
 * INAIL contributions and what is left to pay. The figures travel in one FeeFigures that the
 * compute steps fill in turn, later steps reading what earlier ones wrote. A table runs the whole
 * chain on typed figures, and further tests cover a missing causal and the spreading of a fee over
 * instalments.
 */
#include "records/rules/amounts.h"
#include "records/rules/fee_calculation.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

// Leaves the first half of the pair empty, so the expected values hold for the second currency
// alone.
AmountPair euro(const Amount& amount) { return {{}, amount}; }

// add_amount_pair adds its second argument into its third. Taking a by value keeps the caller's
// expected figure unchanged.
AmountPair sum_pair(const CompanyRules& rules, AmountPair a, const AmountPair& b) {
    add_amount_pair(rules, b, a);
    return a;
}

/// The whole chain of the registration form, from the gross fee to what is left to pay.
FeeFigures compute_all(const CompanyRules& rules, FeeFigures figures, const std::optional<FeeCausalTerms>& causal,
                       const std::optional<Percent>& rate) {
    // The split must come first because the tax is withheld on the taxable part: 20% of 800, not
    // of 1000. The totals come last because they subtract the withholding and the payee's
    // contributions. The figures are a copy, so the typed ones stay as they were.
    split_fee(rules, causal, figures);
    compute_withholding(rules, rate, figures);
    compute_inps_taxable(rules, figures);
    compute_inps_contributions(rules, causal, figures);
    compute_inail_taxable(rules, figures);
    compute_inail_contributions(rules, figures);
    compute_fee_totals(rules, figures);
    return figures;
}

// What is left to pay is the fee plus expenses, less withholding, ENASARCO and the payee's shares
// of INPS and INAIL. In the second case that is 1000 + 50 - 160 - 12.50 = 877.50. The company's
// shares do not reduce it.
TEST(FeeCalculation, TheFeeIsSplitWithheldOnAndChargedItsContributions) {
    const CompanyRules rules = euro_rules();
    const FeeCausalTerms professional{.taxable_share = Percent(80_dec)};
    // The payee's INPS share is given here, in the causal, while the INPS taxable share and rate
    // are also typed into the figures of the case that uses it.
    const FeeCausalTerms with_inps{.taxable_share = Percent(100_dec),
                                   .inps_taxable_share = Percent(100_dec),
                                   .inps_rate = Percent(24_dec),
                                   .inps_payee_share = Percent(33.33_dec)};
    // An empty pair among the expected amounts means zero. A missing causal makes the whole fee
    // taxable; a missing rate withholds nothing but leaves the split in place.
    struct Case {
        const char* what;
        FeeFigures typed;
        std::optional<FeeCausalTerms> causal;
        std::optional<Percent> rate;
        AmountPair taxable, non_taxable, withholding, inps_payee, inps_company, inail_payee, inail_company, gross_total,
            to_pay;
    } const cases[] = {
        {"80% taxable at 20%",
         {.fee = euro(1000_dec)},
         professional,
         Percent(20_dec),
         euro(800_dec),
         euro(200_dec),
         euro(160_dec),
         {},
         {},
         {},
         {},
         euro(1000_dec),
         euro(840_dec)},
        {"expenses and ENASARCO",
         {.fee = euro(1000_dec), .expenses = euro(50_dec), .enasarco = euro(12.5_dec)},
         professional,
         Percent(20_dec),
         euro(800_dec),
         euro(200_dec),
         euro(160_dec),
         {},
         {},
         {},
         {},
         euro(1050_dec),
         euro(877.5_dec)},
        {"no causal: all taxable",
         {.fee = euro(1000_dec)},
         std::nullopt,
         Percent(20_dec),
         euro(1000_dec),
         {},
         euro(200_dec),
         {},
         {},
         {},
         {},
         euro(1000_dec),
         euro(800_dec)},
        {"no rate: nothing withheld",
         {.fee = euro(1000_dec)},
         professional,
         std::nullopt,
         euro(800_dec),
         euro(200_dec),
         {},
         {},
         {},
         {},
         {},
         euro(1000_dec),
         euro(1000_dec)},
        // 24% of 333,33 is 80,00; a third of it, 26,66, falls on the payee.
        {"INPS shared with the payee",
         {.fee = euro(333.33_dec), .inps_taxable_share = Percent(100_dec), .inps_rate = Percent(24_dec)},
         with_inps,
         Percent(20_dec),
         euro(333.33_dec),
         {},
         euro(66.67_dec),
         euro(26.66_dec),
         euro(53.34_dec),
         {},
         {},
         euro(333.33_dec),
         euro(240_dec)},
        // 0,5% of 1.000,00 is 5,00, of which a quarter is the payee's.
        {"INAIL shared with the payee",
         {.fee = euro(1000_dec),
          .inail_taxable_share = Percent(100_dec),
          .inail_rate = Percent(0.5_dec),
          .inail_payee_share = Percent(25_dec)},
         std::nullopt,
         std::nullopt,
         euro(1000_dec),
         {},
         {},
         {},
         {},
         euro(1.25_dec),
         euro(3.75_dec),
         euro(1000_dec),
         euro(998.75_dec)},
    };
    for (const Case& each : cases) {
        const FeeFigures got = compute_all(rules, each.typed, each.causal, each.rate);
        EXPECT_EQ(got.taxable, each.taxable) << each.what;
        EXPECT_EQ(got.non_taxable, each.non_taxable) << each.what;
        EXPECT_EQ(got.withholding, each.withholding) << each.what;
        EXPECT_EQ(got.inps_payee, each.inps_payee) << each.what;
        EXPECT_EQ(got.inps_company, each.inps_company) << each.what;
        // The contribution must equal the two shares to the cent. The company's share is the rest
        // after the payee's: 80.00 less 26.66 is 53.34, so rounding loses nothing.
        EXPECT_EQ(got.inps_contribution, sum_pair(rules, each.inps_payee, each.inps_company)) << each.what;
        EXPECT_EQ(got.inail_payee, each.inail_payee) << each.what;
        EXPECT_EQ(got.inail_company, each.inail_company) << each.what;
        EXPECT_EQ(got.gross_total, each.gross_total) << each.what;
        EXPECT_EQ(got.to_pay, each.to_pay) << each.what;
        // The taxable and non-taxable parts must give back the fee, whichever causal was applied.
        EXPECT_TRUE(fee_split_adds_up(got)) << each.what;
    }
}

// The INPS taxable amount comes from the figures' own share, so it is 1000 even without a causal,
// while the contributions on it are zero.
TEST(FeeCalculation, WithoutACausalTheInpsContributionsAreNothingAndAChangedSplitNoLongerAddsUp) {
    const CompanyRules rules = euro_rules();
    FeeFigures figures{.fee = euro(1000_dec), .inps_taxable_share = Percent(100_dec), .inps_rate = Percent(24_dec)};
    // A leftover value from before the computation, which must be cleared and not kept.
    figures.inps_payee = euro(10_dec);
    figures = compute_all(rules, figures, std::nullopt, std::nullopt);
    EXPECT_EQ(figures.inps_taxable, euro(1000_dec));
    EXPECT_EQ(figures.inps_contribution, AmountPair{});
    EXPECT_EQ(figures.inps_payee, AmountPair{});
    // Nothing recomputes the non-taxable part, which is still zero, so 900 no longer matches the
    // fee of 1000.
    figures.taxable = euro(900_dec);
    EXPECT_FALSE(fee_split_adds_up(figures));
}

// Expenses, ENASARCO and contributions are shared by each part's fee over the whole fee and
// rounded, and the last part takes what remains. Of 100 in expenses, two parts get 33.33 and the
// last 33.34; of 20 in INPS, two get 6.67 and the last 6.66.
TEST(FeeCalculation, InstalmentsShareTheExpensesAndContributionsInProportionWithTheRemainderOnTheLast) {
    const CompanyRules rules = euro_rules();
    const FeeCausalTerms half{.taxable_share = Percent(50_dec)};
    FeeFigures whole{.fee = euro(1000_dec), .expenses = euro(100_dec), .enasarco = euro(10_dec)};
    whole.inps_taxable = euro(500_dec);
    whole.inps_payee = euro(20_dec);
    whole.inps_company = euro(40_dec);
    whole.inail_taxable = euro(500_dec);
    whole.inail_payee = euro(1_dec);
    whole.inail_company = euro(2_dec);
    const std::vector<AmountPair> thirds = {euro(333.33_dec), euro(333.33_dec), euro(333.34_dec)};
    const std::vector<FeeFigures> spread = spread_fee_over_instalments(rules, whole, thirds, half, Percent(20_dec));
    ASSERT_EQ(spread.size(), 3u);
    const struct {
        // Taxable and withholding are not shared out but worked out again from each part's fee:
        // half of 333.33 is 166.665, rounded to 166.67, and 20% of that is 33.33.
        AmountPair expenses, enasarco, inps_payee, inail_company, taxable, withholding;
    } expected[] = {
        {euro(33.33_dec), euro(3.33_dec), euro(6.67_dec), euro(0.67_dec), euro(166.67_dec), euro(33.33_dec)},
        {euro(33.33_dec), euro(3.33_dec), euro(6.67_dec), euro(0.67_dec), euro(166.67_dec), euro(33.33_dec)},
        {euro(33.34_dec), euro(3.34_dec), euro(6.66_dec), euro(0.66_dec), euro(166.67_dec), euro(33.33_dec)},
    };
    // Running sums that prove the parts give back the whole: 20 + 40 of INPS contributions and 500
    // of INAIL taxable.
    AmountPair inps{}, inail_taxable{};
    for (std::size_t n = 0; n < spread.size(); ++n) {
        const FeeFigures& part = spread[n];
        EXPECT_EQ(part.fee, thirds[n]) << n;
        EXPECT_EQ(part.expenses, expected[n].expenses) << n;
        EXPECT_EQ(part.enasarco, expected[n].enasarco) << n;
        EXPECT_EQ(part.inps_payee, expected[n].inps_payee) << n;
        EXPECT_EQ(part.inail_company, expected[n].inail_company) << n;
        EXPECT_EQ(part.taxable, expected[n].taxable) << n;
        EXPECT_EQ(part.withholding, expected[n].withholding) << n;
        EXPECT_EQ(part.inps_contribution, sum_pair(rules, part.inps_payee, part.inps_company)) << n;
        EXPECT_TRUE(fee_split_adds_up(part)) << n;
        add_amount_pair(rules, part.inps_contribution, inps);
        add_amount_pair(rules, part.inail_taxable, inail_taxable);
    }
    EXPECT_EQ(inps, euro(60_dec));
    EXPECT_EQ(inail_taxable, euro(500_dec));
    // What is left to pay on the first: 333,33 and 33,33 of expenses, less 33,33, 3,33, 6,67 and 0,33.
    EXPECT_EQ(spread[0].to_pay, euro(323_dec));
}

// With one instalment nothing is recalculated. The causal would make 800 taxable and the rate
// would withhold 140 on the typed 700, yet the typed 700 and 150 must survive.
TEST(FeeCalculation, ASingleInstalmentKeepsTheFiguresAsTyped) {
    const CompanyRules rules = euro_rules();
    FeeFigures typed{.fee = euro(1000_dec), .taxable = euro(700_dec), .non_taxable = euro(300_dec)};
    typed.withholding = euro(150_dec);
    const std::vector<FeeFigures> one = spread_fee_over_instalments(
        rules, typed, {euro(1000_dec)}, FeeCausalTerms{.taxable_share = Percent(80_dec)}, Percent(20_dec));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front(), typed);
}

} // namespace
