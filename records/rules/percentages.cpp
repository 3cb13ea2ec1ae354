/*
 * Works out percentages of amounts in two currencies by multiplying first, dividing by a hundred
 * and rounding last. Discounts, charges and added VAT end in calc_percent_of_amount; the functions
 * around it choose the currency, the precision and whether a lira result is first raised to a
 * step. Margins, markups and ratios need no currency and work with fixed decimals. Nothing is kept
 * between calls: decimals, selected year and price step come from the CompanyRules passed in.
 */
#include "records/rules/percentages.h"

#include "records/rules/amounts.h"
#include "records/rules/rounding.h"

#include <algorithm>

namespace {

constexpr Amount hundred = 100_dec;
/// The decimals of a quotient before its last rounding.
constexpr int working_decimals = 4;

/// The whole lira; but once the books are in euro, the last decimal that lire are kept with.
Amount extra_rounding_step(const CompanyRules& rules, Precision precision) {
    // The clamp keeps the step within the four decimals of the quotient it is applied to; a finer
    // step would find nothing to raise.
    const int decimals = rules.decimals(AccountCurrency::Lire, precision);
    const bool is_in_euro = rules.current_year_currency == AccountCurrency::Euro;
    return Amount::from_units(1, is_in_euro ? std::clamp(decimals, 0, working_decimals) : 0);
}

// Multiplying by a hundred before dividing keeps two more digits: 1 of 3 is 100 ÷ 3 = 33,3333,
// while dividing first would give 0,3333 and then 33,33.
Amount unrounded_ratio(const Amount& part, const Amount& total) {
    return cut_quotient(working_decimals, cut_product(working_decimals, part, hundred), total);
}

} // namespace

Amount calc_percent_of_amount(const CompanyRules& rules, const Amount& percentage, const Amount& amount,
                              ExtraRounding extra, AccountCurrency currency, Precision precision) {
    // Both halves of a pair pass through the decimals of the selected year here, so the currency
    // argument matters only from the last rounding on.
    const Amount product = rounded_product(rules.current_amount_decimals(), amount, percentage);
    Amount result = cut_quotient(working_decimals, product, hundred);
    // The raise must come before the last rounding. With a step of 1, 22% of 1001 is 220,2200 and
    // becomes 221; rounded to whole lire first it would be 220, with no fraction left to raise.
    if (extra == ExtraRounding::Yes)
        round_to_step_if_set(Rounding::Up, result, extra_rounding_step(rules, precision));
    return rounded(rules.decimals(currency, precision), result);
}

Amount calc_percent_of_amount_c1(const CompanyRules& rules, const Percent& percentage, const Amount& amount) {
    return calc_percent_of_amount(rules, percentage, amount, ExtraRounding::No, AccountCurrency::Lire,
                                  Precision::Amounts);
}

Amount calc_percent_of_amount_c2(const CompanyRules& rules, const Percent& percentage, const Amount& amount) {
    return calc_percent_of_amount(rules, percentage, amount, ExtraRounding::No, AccountCurrency::Euro,
                                  Precision::Amounts);
}

Amount calc_percent_of_amount_cur(const CompanyRules& rules, const Percent& percentage, const Amount& amount) {
    return calc_percent_of_amount(rules, percentage, amount, ExtraRounding::No, get_selected_year_currency(rules),
                                  Precision::Amounts);
}

// Each half is worked out from its own amount and neither is converted from the other, so the two
// results can differ slightly from what the exchange rate would give.
AmountPair calc_percent_of_halves(const CompanyRules& rules, const Percent& percentage, const AmountPair& amount) {
    return {calc_percent_of_amount_c1(rules, percentage, amount.first),
            calc_percent_of_amount_c2(rules, percentage, amount.second)};
}

Amount calc_rounded_percent_c1(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                               Precision precision) {
    return calc_percent_of_amount(rules, percentage, amount, ExtraRounding::Yes, AccountCurrency::Lire, precision);
}

Amount calc_rounded_percent_c2(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                               Precision precision) {
    return calc_percent_of_amount(rules, percentage, amount, ExtraRounding::No, AccountCurrency::Euro, precision);
}

Amount calc_rounded_percent_cur(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                                Precision precision) {
    return calc_rounded_percent_in(rules, percentage, amount, precision, get_selected_year_currency(rules));
}

// Any currency other than the euro takes the lira path, with its extra rounding.
// calc_rounded_percent_cur comes through here too, so the choice is made in one place.
Amount calc_rounded_percent_in(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                               Precision precision, AccountCurrency currency) {
    return currency == AccountCurrency::Euro ? calc_rounded_percent_c2(rules, percentage, amount, precision)
                                             : calc_rounded_percent_c1(rules, percentage, amount, precision);
}

AmountPair calc_percent_pair_with_options(const CompanyRules& rules, const AmountPair& price, const Percent& percentage,
                                          PercentOptions options, const AmountPair& step) {
    AmountPair result{calc_rounded_percent_c1(rules, percentage, price.first, Precision::Prices),
                      calc_rounded_percent_c2(rules, percentage, price.second, Precision::Prices)};
    // The base goes in before the step, so that the full price lands on a multiple of it. With a
    // step of 0,50, 10,10 at 22% gives 2,22, then 12,32, then 12,50; raising the VAT alone would
    // give 2,50 and a price of 12,60.
    if (has(options, PercentOptions::AddBase))
        add_price_pair(rules, price, result);
    if (has(options, PercentOptions::RoundUpToStep)) {
        round_to_step_if_set(Rounding::Up, result.first, step.first);
        round_to_step_if_set(Rounding::Up, result.second, step.second);
    }
    return result;
}

AmountPair calc_percent_of_amount_pair(const CompanyRules& rules, const AmountPair& price, const Percent& percentage,
                                       PercentOptions options) {
    // The company's flag can add the rounding but not remove it: a caller that passes
    // RoundUpToStep gets it whatever the flag says.
    if (has(rules.price_rounding, PriceRoundingFlags::PriceWithVat))
        options |= PercentOptions::RoundUpToStep;
    return calc_percent_pair_with_options(rules, price, percentage, options, rules.price_step);
}

Amount calc_included_percent(const CompanyRules& rules, const Percent& rate, const Amount& gross,
                             AccountCurrency currency, Precision precision) {
    // The rate is taken out of a gross amount by dividing by 100 plus the rate: 122 × 22 = 2684,
    // and 2684 ÷ 122 = 22.
    const Amount product = rounded_product(rules.decimals(currency, Precision::Prices), gross, rate);
    const Amount divisor = rounded_sum(working_decimals, hundred, rate);
    const int decimals = rules.decimals(currency, precision);
    // Lire are raised and euro rounded, as when VAT is added. Without decimals, 10010 lire at 20%
    // hold 200200 ÷ 120 = 1668,33, which becomes 1669.
    return currency == AccountCurrency::Euro ? rounded_quotient(decimals, product, divisor)
                                             : raised_quotient(decimals, product, divisor);
}

Percent calc_percent_ratio(const Amount& total, const Amount& part) {
    return to_percent(cut_quotient(percent_decimals, cut_product(percent_decimals, part, hundred), total));
}

Percent calc_percent_ratio4(const Amount& part, const Amount& total) {
    return to_percent(rounded_quotient(working_decimals, rounded_product(working_decimals, part, hundred), total));
}

std::optional<Amount> calc_percent_change(const Amount& new_value, const Amount& reference) {
    // A zero on either side has no meaningful change, and a zero reference would otherwise divide
    // to zero and read as a fall of 100%.
    if (new_value.is_zero() || reference.is_zero())
        return std::nullopt;
    // The ratio is cut before 1 is taken off, so the change moves in hundredths of a percent: from
    // 3 to 4 it is 1,3333, then 0,3333, then 33,33.
    const Amount ratio = cut_quotient(working_decimals, new_value, reference);
    return cut_product(working_decimals, rounded_difference(working_decimals, ratio, 1_dec), hundred);
}

Percent calc_margin_percent(const Amount& cost, const Amount& price) {
    // Tested before the division, because a zero divisor gives a ratio of zero and the margin
    // would come out as 100%. Otherwise a cost of 80 on a price of 100 is a ratio of 80 and a
    // margin of 20.
    if (price.is_zero())
        return cost.is_zero() ? Percent() : -boundless_percent;
    return to_percent(rounded_difference(percent_decimals, hundred, unrounded_ratio(cost.abs(), price.abs())));
}

Percent calc_markup_percent(const Amount& cost, const Amount& price) {
    // The mirror case of the margin: without this test a zero cost would give a markup of -100%. A
    // cost of 80 and a price of 100 give 125 less 100, a markup of 25.
    if (cost.is_zero())
        return price.is_zero() ? Percent() : boundless_percent;
    return to_percent(rounded_difference(percent_decimals, unrounded_ratio(price.abs(), cost.abs()), hundred));
}

Percent percent_of_percent(const Percent& a, const Percent& b) {
    // 50% of 20% is 1000 ÷ 100 = 10%.
    return to_percent(rounded_quotient(percent_decimals, rounded_product(working_decimals, a, b), hundred));
}

Amount prorate_amount(const CompanyRules& rules, const Percent& share, const Percent& total, const Amount& amount,
                      AccountCurrency currency) {
    // With four unit-price decimals nothing is left to round: two thirds of 1000 are 666,6666.
    const Amount product = rounded_product(rules.current_amount_decimals(), amount, share);
    // At two unit-price decimals the same 666,6666 is rounded to 666,67, so shares worked out one
    // by one need not add up to the whole amount.
    return rounded(rules.decimals(currency, Precision::Prices), cut_quotient(working_decimals, product, total));
}
