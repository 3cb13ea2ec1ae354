/*
 * Checks how a sales row gets its fixed and variable commission rates, by mode through
 * compute_commissions and through the functions for scales and markup on their own. Rows come from
 * row() and categories from category() or ten_scales(), which build a new record at each call, so
 * a test can alter its copy freely. An absent source leads either to the rates passed in as `held`
 * or to zero, depending on the mode and on what is absent.
 */
#include "records/rules/commissions.h"
#include "records/rules/rounding.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

/// A row of 1 at 100,00, discounted by `discount` of its gross and raised again by `surcharge`, bought at `cost`.
CommissionRow row(const Amount& discount, const Amount& surcharge = {}, const Amount& cost = 80_dec) {
    // With a quantity of 1 and a gross of 100 a discount amount is also its percentage: 15 off is
    // 15 %. The default cost of 80 makes an undiscounted row a markup of 25 %.
    const Amount less = rounded_difference(2, 100_dec, discount);
    return {.quantity = Quantity(1_dec),
            .gross = euro(100_dec),
            .discount = euro(discount),
            .net = euro(rounded_sum(2, less, surcharge)),
            .unit_cost = euro(cost)};
}

/// Scales 10, 20 and 30 earning 8, 6 and 4; base 3; markup from *10 (rate 1) to *30 (rate 5).
TBCPRecord category() {
    // Steps beyond the three filled below stay blank, and a blank scale ends the search. The cases
    // with a discount of 35 depend on that.
    TBCPRecord made{};
    made.code = Text<4>("CP1");
    made.base_commission = 3_dec;
    struct Scale {
        const char* discount;
        Percent rate;
    } const scales[] = {{"10", 8_dec}, {"20", 6_dec}, {"30", 4_dec}};
    for (std::size_t i = 0; i < std::size(scales); ++i) {
        made.steps[i].discount = DiscountText(scales[i].discount);
        made.steps[i].commission = scales[i].rate;
    }
    // The star makes the bound 10 under either MarkupBoundReading; a plain 10 would become 90
    // under HundredLessPlain.
    made.minimum_markup = DiscountText("*10");
    made.maximum_markup = DiscountText("*30");
    made.minimum_commission = 1_dec;
    made.maximum_commission = 5_dec;
    return made;
}

// No source in the cases that use it yields 9, so a 9 in a result shows that the old rates were
// kept.
const CommissionRates held{.fixed = 9_dec, .variable = 9_dec};

TEST(Commissions, EachModeTakesItsRatesFromItsSourceAndKeepsThemWhenTheSourceIsMissing) {
    const CompanyRules rules = euro_rules();
    const TBCPRecord found = category();
    const CommissionSources all{.agent_rate = Percent(7_dec), .article_rate = Percent(2.5_dec), .category = &found};
    const CommissionSources no_category{.agent_rate = Percent(7_dec), .article_rate = Percent(2.5_dec)};
    const CommissionSources no_agent{.article_rate = Percent(2.5_dec), .category = &found};
    const CommissionSources nothing{};
    // A missing agent or article rate keeps the rates, but a missing category sets both to zero.
    // With a category, modes other than the proportional one take its base commission of 3 as the
    // fixed rate, not the 7 of the agent or the 2.5 of the article, and the 15 % discount earns
    // the variable 6 of the 20 scale.
    struct Case {
        CommissionMode mode;
        const CommissionSources* sources;
        CommissionRates expected;
    } const cases[] = {
        {CommissionMode::PerAgent, &all, {7_dec, 0_dec}},
        {CommissionMode::PerAgent, &nothing, held},
        {CommissionMode::PerAgentWithCategory, &all, {3_dec, 6_dec}},
        {CommissionMode::PerAgentWithCategory, &no_category, {0_dec, 0_dec}},
        {CommissionMode::PerAgentWithCategory, &no_agent, held},
        {CommissionMode::PerArticle, &all, {2.5_dec, 0_dec}},
        {CommissionMode::PerArticle, &nothing, held},
        {CommissionMode::PerArticleWithCategory, &no_agent, {3_dec, 6_dec}},
        {CommissionMode::PerArticleWithCategory, &nothing, {0_dec, 0_dec}},
        // Net 85,00 on a cost of 70,00: a markup of 21,43 %.
        {CommissionMode::PerArticleProportional, &all, {2.86_dec, 0_dec}},
        {CommissionMode::PerArticleProportional, &nothing, {0_dec, 0_dec}},
    };
    for (const Case& each : cases) {
        const CommissionSettings settings{.mode = each.mode};
        EXPECT_EQ(compute_commissions(rules, settings, row(15_dec, {}, 70_dec), *each.sources, held), each.expected)
            << static_cast<int>(each.mode) << " " << (each.sources == &all ? "all" : "some");
    }
}

TEST(Commissions, TheFirstScaleThatCoversTheDiscountGivesTheVariableRate) {
    const CompanyRules rules = euro_rules();
    TBCPRecord scales = category();
    struct Case {
        Amount discount;
        Amount surcharge;
        CommissionDiscountBasis basis;
        Percent expected;
    } const cases[] = {
        {0_dec, {}, CommissionDiscountBasis::RowDiscount, 8_dec},
        {10_dec, {}, CommissionDiscountBasis::RowDiscount, 8_dec},
        {15_dec, {}, CommissionDiscountBasis::RowDiscount, 6_dec},
        {30_dec, {}, CommissionDiscountBasis::RowDiscount, 4_dec},
        {35_dec, {}, CommissionDiscountBasis::RowDiscount, 0_dec},
        // A surcharge of 10 on 75 leaves 85: 15 granted against the gross, 25 by the row's own discount.
        {25_dec, 10_dec, CommissionDiscountBasis::GrossLessNet, 6_dec},
        {25_dec, 10_dec, CommissionDiscountBasis::RowDiscount, 4_dec},
    };
    for (const Case& each : cases) {
        const CommissionSettings settings{.mode = CommissionMode::PerArticleWithCategory, .basis = each.basis};
        EXPECT_EQ(commission_by_scales(rules, scales, settings, row(each.discount, each.surcharge)), each.expected)
            << each.discount << " " << static_cast<int>(each.basis);
    }

    // A scale that does not parse is passed over; a blank one ends the scales with no rate.
    scales.steps[0].discount = DiscountText("1x");
    const CommissionSettings settings{.mode = CommissionMode::PerArticleWithCategory};
    // With the first scale unreadable, a discount of 5 goes on to the 20 scale and earns 6 instead
    // of 8.
    EXPECT_EQ(commission_by_scales(rules, scales, settings, row(5_dec)), 6_dec);
    scales.steps[1].discount = DiscountText();
    // The first scale is still unreadable and the second now blank, so the search stops before the
    // 30 scale, which would have given 4.
    EXPECT_EQ(commission_by_scales(rules, scales, settings, row(25_dec)), 0_dec);
}

TEST(Commissions, TheMarkupGivesTheHighestRateInProportionBetweenItsBounds) {
    const CompanyRules rules = euro_rules();
    TBCPRecord bounds = category();
    // Between the bounds the maximum rate alone is scaled; the minimum is not a starting point. A
    // markup of 20 is halfway from 10 to 30 and gives 5 x 10 / 20 = 2.5, where interpolating from
    // 1 to 5 would give 3. The rate therefore drops just above the low bound: 11.11 gives 5 x 1.11
    // / 20 = 0.2775, rounded to 0.28, less than the 1 paid at 10.
    struct Case {
        Percent markup;
        Percent expected;
    } const cases[] = {
        {8_dec, 1_dec},  {10_dec, 1_dec}, {20_dec, 2.5_dec},     {25_dec, 3.75_dec},
        {30_dec, 5_dec}, {35_dec, 5_dec}, {11.11_dec, 0.28_dec},
    };
    for (const Case& each : cases)
        EXPECT_EQ(commission_by_markup(rules, bounds, each.markup), each.expected) << each.markup;

    // A plain number n is read as 100 - n; what is not a percentage falls back to 0 and 100.
    EXPECT_EQ(markup_bound(rules, "90", 0_dec), 10_dec);
    EXPECT_EQ(markup_bound(rules, "*12,5", 0_dec), 12.5_dec);
    // A value per unit is no percentage, so the fallback passed by the caller comes back.
    EXPECT_EQ(markup_bound(rules, "=5", 100_dec), 100_dec);
    bounds.minimum_markup = DiscountText("=5");
    bounds.maximum_markup = DiscountText("x");
    // Both bounds fall back, to 0 and 100, which puts a markup of 50 halfway: half of 5.
    EXPECT_EQ(commission_by_markup(rules, bounds, 50_dec), 2.5_dec);
}

TEST(Commissions, TheOrdersReadAPlainMarkupBoundAsItsValue) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* lowest;
        const char* highest;
        MarkupBoundReading reading;
        Percent expected; ///< for a markup of 25
    } const cases[] = {
        {"*10", "*30", MarkupBoundReading::HundredLessPlain, 3.75_dec},
        {"*10", "*30", MarkupBoundReading::ExpressionValue, 3.75_dec},
        {"10", "30", MarkupBoundReading::ExpressionValue, 3.75_dec},
        {"10", "30", MarkupBoundReading::HundredLessPlain, 1_dec}, // 90 and 70: below the lowest
        {"90", "70", MarkupBoundReading::HundredLessPlain, 3.75_dec},
        {"90", "70", MarkupBoundReading::ExpressionValue, 1_dec},
        {"5+5", "30", MarkupBoundReading::ExpressionValue, 3.77_dec}, // 9,75: 5 x 15,25 / 20,25
    };
    for (const Case& each : cases) {
        TBCPRecord bounds = category();
        bounds.minimum_markup = DiscountText(each.lowest);
        bounds.maximum_markup = DiscountText(each.highest);
        const CommissionSettings settings{.mode = CommissionMode::PerArticleProportional, .bounds = each.reading};
        // The markup of 25 comes from row() itself: net 100 on the default cost of 80. With bounds
        // 10 and 30 that is 5 x 15 / 20 = 3.75.
        EXPECT_EQ(compute_commissions(rules, settings, row(0_dec), {.category = &bounds}, held).fixed, each.expected)
            << each.lowest << " " << each.highest << " " << static_cast<int>(each.reading);
    }
    // The same text gives 10 under the default reading, which the previous test checks.
    EXPECT_EQ(markup_bound(rules, "90", 0_dec, MarkupBoundReading::ExpressionValue), 90_dec);
    EXPECT_EQ(markup_bound(rules, "=5", 100_dec, MarkupBoundReading::ExpressionValue), 100_dec);
}

TEST(Commissions, AZeroCostIsTheLargestMarkup) {
    const CompanyRules rules = euro_rules();
    const TBCPRecord found = category();
    const CommissionSettings settings{.mode = CommissionMode::PerArticleProportional};
    // A markup on a zero cost cannot be divided out; it counts as above the high bound, so the
    // maximum rate of 5 applies.
    EXPECT_EQ(compute_commissions(rules, settings, row(0_dec, {}, 0_dec), {.category = &found}, held).fixed, 5_dec);
}

} // namespace

namespace {

/// Ten scales, from 1% earning 10 down to 10% earning 1.
TBCPRecord ten_scales() {
    // Starting from category() keeps its base commission and markup bounds. The loop overwrites
    // the three scales and fills the blank ones up to the tenth.
    TBCPRecord made = category();
    for (int i = 0; i < 10; ++i) {
        // Discounts rise as rates fall: the fifth scale (i = 4) covers 5 % and earns 6.
        made.steps[static_cast<std::size_t>(i)].discount = DiscountText(std::to_string(i + 1));
        (void)DNFromLong(0, 10 - i, made.steps[static_cast<std::size_t>(i)].commission);
    }
    return made;
}

TEST(Commissions, ACustomersOrderRowByEachModeAgainstWorkedFigures) {
    const CompanyRules rules = euro_rules();
    const TBCPRecord three = category();
    const TBCPRecord ten = ten_scales();
    // The article that cannot be read counts as one with no commission and no category.
    const CommissionSources unread{.agent_rate = Percent(7_dec), .article_rate = Percent{}};
    struct Case {
        std::string name;
        CommissionMode mode;
        // Copied into each case, but the category inside is still a pointer, so `three` and `ten`
        // must outlive the cases.
        CommissionSources sources;
        Amount discount;
        CommissionRates expected;
    };
    const std::vector<Case> cases{
        {"1: the agent's rate", CommissionMode::PerAgent, {.agent_rate = Percent(7_dec)}, 15_dec, {7_dec, 0_dec}},
        {"1: no agent keeps the rates", CommissionMode::PerAgent, {}, 15_dec, held},
        {"2: 15% off falls in the 20% scale",
         CommissionMode::PerAgentWithCategory,
         {.agent_rate = Percent(7_dec), .category = &three},
         15_dec,
         {3_dec, 6_dec}},
        {"2: past three scales and a blank one",
         CommissionMode::PerAgentWithCategory,
         {.agent_rate = Percent(7_dec), .category = &three},
         35_dec,
         {3_dec, 0_dec}},
        {"2: past all ten scales, the last one's rate",
         CommissionMode::PerAgentWithCategory,
         {.agent_rate = Percent(7_dec), .category = &ten},
         15_dec,
         {3_dec, 1_dec}},
        {"2: an agent without category",
         CommissionMode::PerAgentWithCategory,
         {.agent_rate = Percent(7_dec)},
         15_dec,
         {0_dec, 0_dec}},
        {"3: the article's rate",
         CommissionMode::PerArticle,
         {.article_rate = Percent(2.5_dec)},
         15_dec,
         {2.5_dec, 0_dec}},
        {"3: an article that cannot be read", CommissionMode::PerArticle, unread, 15_dec, {0_dec, 0_dec}},
        {"4: 5% off in the ten scales earns the fifth's",
         CommissionMode::PerArticleWithCategory,
         {.category = &ten},
         5_dec,
         {3_dec, 6_dec}},
        {"4: no category", CommissionMode::PerArticleWithCategory, unread, 15_dec, {0_dec, 0_dec}},
        // Net 85.00 on a cost of 70.00: a markup of 21.43%, 11.43 of the 20 points from *10 to *30 at 5%.
        {"5: in proportion between the bounds",
         CommissionMode::PerArticleProportional,
         {.category = &three},
         15_dec,
         {2.86_dec, 0_dec}},
        // Net 77.00: a markup of 10.00%, the low bound itself.
        {"5: at the low bound, its rate",
         CommissionMode::PerArticleProportional,
         {.category = &three},
         23_dec,
         {1_dec, 0_dec}},
        // Net 76.30: a markup of 9.00%.
        {"5: below the low bound",
         CommissionMode::PerArticleProportional,
         {.category = &three},
         23.70_dec,
         {1_dec, 0_dec}},
        // Net 91.00: a markup of exactly 30%.
        {"5: at the high bound", CommissionMode::PerArticleProportional, {.category = &three}, 9_dec, {5_dec, 0_dec}},
        // Net 77.07: 10.10%, a tenth of a point above the low bound.
        {"5: just above the low bound, nearly nothing",
         CommissionMode::PerArticleProportional,
         {.category = &three},
         22.93_dec,
         {0.03_dec, 0_dec}},
    };
    for (const Case& each : cases) {
        // LastScaleRate matters when a discount runs past the scales: 15 % against `ten` earns the
        // last rate, 1. It does not help `three` at 35 %, because the blank fourth scale ends the
        // search with 0. The proportional cases ignore it; a markup of 10.10 gives 5 x 0.10 / 20 =
        // 0.025, rounded to 0.03.
        const CommissionSettings settings{.mode = each.mode, .uncovered = UncoveredDiscount::LastScaleRate};
        EXPECT_EQ(compute_commissions(rules, settings, row(each.discount, {}, 70_dec), each.sources, held),
                  each.expected)
            << each.name;
    }
}

TEST(Commissions, OnlyTheCustomersOrdersGiveTheLastScalesRateToADiscountNoScaleCovers) {
    const CompanyRules rules = euro_rules();
    const TBCPRecord ten = ten_scales();
    CommissionSettings settings{.mode = CommissionMode::PerArticleWithCategory};
    EXPECT_EQ(commission_by_scales(rules, ten, settings, row(15_dec)), 0_dec) << "a document's row";
    // From here the same 15 % earns 1 instead of 0. Discounts that a scale does cover are
    // unaffected, and the scale's own limit counts as covered.
    settings.uncovered = UncoveredDiscount::LastScaleRate;
    EXPECT_EQ(commission_by_scales(rules, ten, settings, row(15_dec)), 1_dec) << "an order's row";
    EXPECT_EQ(commission_by_scales(rules, ten, settings, row(10_dec)), 1_dec) << "the last scale covers it";
    EXPECT_EQ(commission_by_scales(rules, ten, settings, row(0.5_dec)), 10_dec) << "the first scale covers it";

    // A last scale that does not parse leaves the rate of the one before.
    TBCPRecord broken = ten;
    broken.steps[9].discount = DiscountText("1x");
    // The ninth scale, 9 % at a rate of 2, is the last one that parses, so its rate stands in for
    // the tenth's.
    EXPECT_EQ(commission_by_scales(rules, broken, settings, row(15_dec)), 2_dec);
}

} // namespace
