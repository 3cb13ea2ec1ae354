#include "records/rules/commissions.h"
#include "records/rules/rounding.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

/// A row of 1 at 100,00, discounted by `discount` of its gross and raised again by `surcharge`, bought at `cost`.
CommissionRow row(const Amount& discount, const Amount& surcharge = {}, const Amount& cost = 80_dec) {
    const Amount less = rounded_difference(2, 100_dec, discount);
    return {.quantity = Quantity(1_dec),
            .gross = euro(100_dec),
            .discount = euro(discount),
            .net = euro(rounded_sum(2, less, surcharge)),
            .unit_cost = euro(cost)};
}

/// Scales 10, 20 and 30 earning 8, 6 and 4; base 3; markup from *10 (rate 1) to *30 (rate 5).
TBCPRecord category() {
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
    made.minimum_markup = DiscountText("*10");
    made.maximum_markup = DiscountText("*30");
    made.minimum_commission = 1_dec;
    made.maximum_commission = 5_dec;
    return made;
}

const CommissionRates held{.fixed = 9_dec, .variable = 9_dec};

TEST(Commissions, EachModeTakesItsRatesFromItsSourceAndKeepsThemWhenTheSourceIsMissing) {
    const CompanyRules rules = euro_rules();
    const TBCPRecord found = category();
    const CommissionSources all{.agent_rate = Percent(7_dec), .article_rate = Percent(2.5_dec), .category = &found};
    const CommissionSources no_category{.agent_rate = Percent(7_dec), .article_rate = Percent(2.5_dec)};
    const CommissionSources no_agent{.article_rate = Percent(2.5_dec), .category = &found};
    const CommissionSources nothing{};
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
    EXPECT_EQ(commission_by_scales(rules, scales, settings, row(5_dec)), 6_dec);
    scales.steps[1].discount = DiscountText();
    EXPECT_EQ(commission_by_scales(rules, scales, settings, row(25_dec)), 0_dec);
}

TEST(Commissions, TheMarkupGivesTheHighestRateInProportionBetweenItsBounds) {
    const CompanyRules rules = euro_rules();
    TBCPRecord bounds = category();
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
    EXPECT_EQ(markup_bound(rules, "=5", 100_dec), 100_dec);
    bounds.minimum_markup = DiscountText("=5");
    bounds.maximum_markup = DiscountText("x");
    EXPECT_EQ(commission_by_markup(rules, bounds, 50_dec), 2.5_dec);
}

TEST(Commissions, AZeroCostIsTheLargestMarkup) {
    const CompanyRules rules = euro_rules();
    const TBCPRecord found = category();
    const CommissionSettings settings{.mode = CommissionMode::PerArticleProportional};
    EXPECT_EQ(compute_commissions(rules, settings, row(0_dec, {}, 0_dec), {.category = &found}, held).fixed, 5_dec);
}

} // namespace
