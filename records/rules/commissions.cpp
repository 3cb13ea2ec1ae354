/*
 * Chooses a row's two rates by the company's mode, which decides the sources that are read. Modes
 * with a category take its base rate as the fixed one and search its discount scales for the
 * variable one, while the proportional mode turns the row's markup into a fixed rate alone.
 * Amounts are compared in the currency shown, and the settings also say how uncovered discounts
 * and markup bounds are read.
 */
#include "records/rules/commissions.h"

#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

namespace {

constexpr Amount hundred = 100_dec;
constexpr int working_decimals = 4;
constexpr int rate_decimals = 2;

Percent markup_of(const CompanyRules& rules, const CommissionSettings& settings, const CommissionRow& row) {
    // Only the cost is multiplied by the quantity, as the net amount is already that of the whole
    // row.
    const AmountPair cost = calc_pair_times_quantity(rules, row.quantity, row.unit_cost);
    return calc_markup_percent(half_of(cost, settings.shown), half_of(row.net, settings.shown));
}

} // namespace

Amount markup_bound(const CompanyRules& rules, std::string_view expression, const Amount& fallback,
                    MarkupBoundReading reading) {
    Amount value;
    // An expression that parses to another kind, not just one that fails, also gives the fallback,
    // which is returned as it is and never taken from 100.
    if (parse_discount_expression(rules, expression, value) != discount_kind::percentage)
        return fallback;
    if (reading == MarkupBoundReading::ExpressionValue)
        return value;
    const std::string_view text = without_padding(expression.substr(0, DiscountText::size()));
    if (!text.empty() && text.front() == '*')
        return value;
    // A plain 30 becomes a bound of 70, while "*30" has already returned 30 above.
    return rounded_difference(working_decimals, hundred, value);
}

Percent commission_by_scales(const CompanyRules& rules, const TBCPRecord& category, const CommissionSettings& settings,
                             const CommissionRow& row) {
    const Amount& gross = half_of(row.gross, settings.shown);
    // With a gross of 100 and a net of 85 the first basis gives 15, whatever the row's own
    // discount says.
    const Amount granted =
        settings.basis == CommissionDiscountBasis::GrossLessNet
            ? rounded_difference(rules.decimals(settings.shown), gross, half_of(row.net, settings.shown))
            : half_of(row.discount, settings.shown);
    Percent last;
    for (const CommissionStep& step : category.steps) {
        // A blank scale ends the search with a zero rate, even when earlier scales were read and
        // the settings ask for the last rate.
        if (step.discount.is_blank())
            return {};
        Amount covered;
        if (calc_expression_discount(rules, step.discount.view(), &row.quantity, gross, covered, settings.shown,
                                     Precision::Amounts)
                .failed())
            continue;
        // The first scale that covers the discount wins, so their order matters. On a gross of 200
        // with 15 granted, a 5 percent scale covers 10 and is passed, and a 10 percent one covers
        // 20 and gives its rate.
        if (granted <= covered)
            return step.commission;
        last = step.commission;
    }
    // The last rate is that of a scale that could be read; if none could, it is still zero.
    return settings.uncovered == UncoveredDiscount::LastScaleRate ? last : Percent{};
}

Percent commission_by_markup(const CompanyRules& rules, const TBCPRecord& category, const Percent& markup,
                             MarkupBoundReading reading) {
    const Amount lowest = markup_bound(rules, category.minimum_markup.view(), {}, reading);
    const Amount highest = markup_bound(rules, category.maximum_markup.view(), hundred, reading);
    // Both bounds are inclusive, and the lowest is tested first, so it decides when the bounds
    // meet or cross.
    if (Amount(markup) <= lowest)
        return category.minimum_commission;
    if (Amount(markup) >= highest)
        return category.maximum_commission;
    // Here lowest < markup < highest, so the span is never zero.
    const Amount share = rounded_product(working_decimals, rounded_difference(working_decimals, markup, lowest),
                                         Amount(category.maximum_commission));
    // Multiplying by 100 before the division keeps two more digits through the rounding to 4
    // decimals; the last step takes the factor out again. Bounds 20 and 60, a highest rate of 10
    // and a markup of 30 give 100 * 100 / 40 = 250, then 2.5.
    const Amount scaled = rounded_quotient(working_decimals, rounded_product(working_decimals, share, hundred),
                                           rounded_difference(working_decimals, highest, lowest));
    return to_percent(rounded(rate_decimals, rounded_quotient(working_decimals, scaled, hundred)));
}

CommissionRates compute_commissions(const CompanyRules& rules, const CommissionSettings& settings,
                                    const CommissionRow& row, const CommissionSources& sources, CommissionRates held) {
    switch (settings.mode) {
        case CommissionMode::PerAgent:
            // A rate that is found also clears the variable rate held; only a missing one keeps
            // both.
            if (sources.agent_rate)
                return {*sources.agent_rate, {}};
            return held;
        case CommissionMode::PerArticle:
            if (sources.article_rate)
                return {*sources.article_rate, {}};
            return held;
        case CommissionMode::PerAgentWithCategory:
        case CommissionMode::PerArticleWithCategory:
            // Without its agent the first of the two has nothing to go by.
            if (settings.mode == CommissionMode::PerAgentWithCategory && !sources.agent_rate)
                return held;
            // A missing category sets both rates to zero, whereas a missing agent or article keeps
            // those held.
            if (!sources.category)
                return {};
            return {sources.category->base_commission, commission_by_scales(rules, *sources.category, settings, row)};
        case CommissionMode::PerArticleProportional:
            if (!sources.category)
                return {};
            return {commission_by_markup(rules, *sources.category, markup_of(rules, settings, row), settings.bounds),
                    {}};
    }
    // Reached only by a mode that has no case above, since each case returns.
    return held;
}
