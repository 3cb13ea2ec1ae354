/*
 * Places a markup between two thresholds read from the category's text and turns its position into
 * a rate. The thresholds are parsed again on each call, so nothing is kept between rows.
 */
#include "records/rules/commission_recalculation.h"

#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

namespace {

constexpr Amount hundred = 100_dec;
constexpr int working_decimals = 4;
constexpr int rate_decimals = 2;

Amount threshold(const CompanyRules& rules, std::string_view expression, const Amount& fallback) {
    Amount value;
    // A failed parse may not reach the caller as an error: the fallback takes its place without
    // notice.
    return parse_discount_expression(rules, expression, value).failed() ? fallback : value;
}

} // namespace

MarkupThresholds markup_thresholds(const CompanyRules& rules, const TBCPRecord& category) {
    return {.lowest = threshold(rules, category.minimum_markup.view(), {}),
            .highest = threshold(rules, category.maximum_markup.view(), hundred)};
}

Percent commission_for_markup(const CompanyRules& rules, const TBCPRecord& category, const Percent& markup) {
    const auto [lowest, highest] = markup_thresholds(rules, category);
    const Amount value(markup);
    // This test comes first, so with crossed or equal thresholds a markup up to the lowest one
    // gets the minimum rate.
    if (value <= lowest)
        return category.minimum_commission;
    if (value >= highest)
        return category.maximum_commission;
    // Here lowest < markup < highest, so the span is never zero.
    const Amount position = rounded_quotient(
        working_decimals,
        rounded_product(working_decimals, rounded_difference(working_decimals, value, lowest), hundred),
        rounded_difference(working_decimals, highest, lowest));
    // The minimum rate plays no part here. With thresholds 20 and 60, a maximum rate of 10 and a
    // markup of 30, the position is 10 * 100 / 40 = 25 and the rate 25 * 10 / 100 = 2.5.
    const Amount rate = rounded_quotient(
        working_decimals, rounded_product(working_decimals, position, Amount(category.maximum_commission)), hundred);
    return to_percent(rounded(rate_decimals, rate));
}

Percent row_markup(const CompanyRules& rules, const Quantity& quantity, AmountPair selling, AmountPair cost,
                   AccountCurrency currency) {
    // Both pairs are the function's own copies, so multiplying them in place leaves the caller's
    // unit values alone.
    mul_amount_pair_by_qty(rules, quantity, selling);
    mul_amount_pair_by_qty(rules, quantity, cost);
    return calc_markup_percent(half_of(cost, currency), half_of(selling, currency));
}
