/*
 * Applies the company's decimals to arithmetic on amounts, prices, percentages and quantities.
 * Nearly every function picks a number of decimals from CompanyRules and hands the work to the
 * helpers of rounding.h, so each step of a longer calculation is rounded, and the order of steps
 * can change the last digit. Pairs hold the same value in two currencies, and each half is
 * calculated on its own rather than converted from the other. The rate is stated as units of the
 * first currency for one of the second: conversion to the first multiplies, conversion to the
 * second divides.
 */
#include "records/rules/amounts.h"

#include "records/rules/rounding.h"

#include <algorithm>

namespace {

/// A divisor keeps this many decimals more than the result.
constexpr int guard_digits = 2;

// The divisor is rounded before the division. For 2 decimals it keeps 4: 10 / 3.14159 becomes 10 /
// 3.1416 and gives 3.18. A divisor as small as 0.00004 becomes zero there and is then treated as a
// zero divisor.
Amount guarded_quotient(int decimals, const Amount& dividend, const Amount& divisor) {
    return rounded_quotient(decimals, dividend, rounded(decimals + guard_digits, divisor));
}

// The given amount is stored as it is, without rounding; only the converted half is rounded. Euro
// belongs in the second half, and any other currency value puts the amount in the first.
AmountPair pair_from(const CompanyRules& rules, AccountCurrency currency, const Amount& amount) {
    if (currency == AccountCurrency::Euro)
        return {convert_amount_to_c1(rules, amount), amount};
    return {amount, convert_amount_to_c2(rules, amount)};
}

} // namespace

// The 2 is fixed here, whatever decimals the company uses; use the functions that take the rules
// where the company's setting must count.
void add_amount_2dec(const Amount& operand, Amount& target) { target = rounded_sum(2, target, operand); }

void make_amount_whole(Amount& amount) { amount = rounded(0, amount); }

void add_percent_2dec(const Percent& operand, Percent& target) {
    // The rounding helpers work on amounts, so the result has to be turned back into a percentage.
    target = to_percent(rounded_sum(percent_decimals, target, operand));
}

void sub_percent_2dec(const Percent& operand, Percent& target) {
    target = to_percent(rounded_difference(percent_decimals, target, operand));
}

void mul_percent_2dec(const Percent& operand, Percent& target) {
    target = to_percent(rounded_product(percent_decimals, target, operand));
}

void add_percent_pair_2dec(const PercentPair& operand, PercentPair& target) {
    add_percent_2dec(operand.first, target.first);
    add_percent_2dec(operand.second, target.second);
}

void add_amount_cur(const CompanyRules& rules, const Amount& operand, Amount& target) {
    target = sum_amounts(rules, target, operand);
}

void subtract_amount_cur(const CompanyRules& rules, const Amount& operand, Amount& target) {
    target = diff_amounts(rules, target, operand);
}

void mul_amount_cur(const CompanyRules& rules, const Amount& operand, Amount& target) {
    target = rounded_product(rules.current_amount_decimals(), target, operand);
}

void div_amount_cur(const CompanyRules& rules, const Amount& divisor, Amount& target) {
    target = guarded_quotient(rules.current_amount_decimals(), target, divisor);
}

void mul_amount_by_qty_cur(const CompanyRules& rules, const Quantity& quantity, Amount& target) {
    // The quantity serves as a plain factor; the product takes the decimals of amounts, not those
    // of quantities.
    mul_amount_cur(rules, quantity, target);
}

Amount sum_amounts(const CompanyRules& rules, const Amount& a, const Amount& b) {
    return rounded_sum(rules.current_amount_decimals(), a, b);
}

Amount diff_amounts(const CompanyRules& rules, const Amount& a, const Amount& b) {
    return rounded_difference(rules.current_amount_decimals(), a, b);
}

void add_amount_of_year(const CompanyRules& rules, const Amount& operand, Amount& target, FiscalYear year) {
    // The decimals come from the currency of `year`, not from that of the selected year, so
    // figures of a year in another currency keep their own precision.
    target = rounded_sum(rules.decimals(rules.currency_of(year)), target, operand);
}

void subtract_amount_of_year(const CompanyRules& rules, const Amount& operand, Amount& target, FiscalYear year) {
    target = rounded_difference(rules.decimals(rules.currency_of(year)), target, operand);
}

void add_amount_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target) {
    target.first = rounded_sum(rules.first.amounts, target.first, operand.first);
    target.second = rounded_sum(rules.second.amounts, target.second, operand.second);
}

void subtract_amount_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target) {
    target.first = rounded_difference(rules.first.amounts, target.first, operand.first);
    target.second = rounded_difference(rules.second.amounts, target.second, operand.second);
}

// Differs from add_amount_pair only in the decimals. Adding prices with the amounts' version would
// cut them to the precision of amounts.
void add_price_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target) {
    target.first = rounded_sum(rules.first.prices, target.first, operand.first);
    target.second = rounded_sum(rules.second.prices, target.second, operand.second);
}

void subtract_price_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target) {
    target.first = rounded_difference(rules.first.prices, target.first, operand.first);
    target.second = rounded_difference(rules.second.prices, target.second, operand.second);
}

void mul_amount_pair_by_qty(const CompanyRules& rules, const Quantity& quantity, AmountPair& target) {
    // The target goes in as prices and comes out as amounts, rounded accordingly, so the unit
    // prices are lost.
    target = calc_pair_times_quantity(rules, quantity, target);
}

void div_price_pair_by_qty(const CompanyRules& rules, const Quantity& quantity, AmountPair& target) {
    // The opposite way: the target goes in as a total value and comes out as a price for one unit.
    target = compute_average_price(rules, quantity, target);
}

AmountPair calc_pair_times_quantity(const CompanyRules& rules, const Quantity& quantity, const AmountPair& price) {
    // Prices may have more decimals than amounts, and only the product is rounded: 1.255 times 3
    // is 3.765, which gives 3.77 at 2 decimals.
    return {rounded_product(rules.first.amounts, price.first, quantity),
            rounded_product(rules.second.amounts, price.second, quantity)};
}

AmountPair compute_average_price(const CompanyRules& rules, const Quantity& quantity, const AmountPair& value) {
    // With no quantity there is no average, so both halves are zero.
    if (quantity.is_zero())
        return {};
    return in_both_currencies([&](AccountCurrency currency) {
        const int decimals = rules.decimals(currency, Precision::Prices);
        // The divisor keeps two decimals more than the finer of price and quantity, so a quantity
        // at the company's precision is not altered. With 2 decimals for prices and 3 for
        // quantities it keeps 5.
        const Amount divisor = rounded(std::max(decimals, rules.quantity_decimals) + guard_digits, quantity);
        return rounded_quotient(decimals, half_of(value, currency), divisor);
    });
}

void add_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target) {
    // Quantities have one setting of decimals for the company, independent of currency and year.
    target = to_quantity(rounded_sum(rules.quantity_decimals, target, operand));
}

void subtract_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target) {
    target = to_quantity(rounded_difference(rules.quantity_decimals, target, operand));
}

void mul_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target) {
    target = to_quantity(rounded_product(rules.quantity_decimals, target, operand));
}

void div_quantity(const CompanyRules& rules, const Quantity& divisor, Quantity& target) {
    // Uses the same guarded division as amounts, so the divisor keeps two decimals more than the
    // quantities.
    target = to_quantity(guarded_quotient(rules.quantity_decimals, target, divisor));
}

AccountCurrency get_selected_year_currency(const CompanyRules& rules) { return rules.currency_of(rules.selected_year); }

bool is_currency_changeover(const CompanyRules& rules) {
    // Looks at the current and the previous year only; which year is selected makes no difference.
    return rules.current_year_currency == AccountCurrency::Euro &&
           rules.previous_year_currency == AccountCurrency::Lire;
}

Amount convert_amount_to_c1(const CompanyRules& rules, const Amount& amount) {
    // At a rate of 1936.27 and no decimals in the first currency, 10.00 gives 19362.7 and so
    // 19363.
    return rounded_product(rules.first.amounts, amount, rules.exchange_rate);
}

Amount convert_amount_to_c2(const CompanyRules& rules, const Amount& amount) {
    // Going there and back need not return the same amount: at 1936.27 and 2 decimals, 1 gives
    // 0.00. Keep the original amount instead of converting back.
    return rounded_quotient(rules.second.amounts, amount, rules.exchange_rate);
}

Amount convert_price_to_c1(const CompanyRules& rules, const Amount& price) {
    return rounded_product(rules.first.prices, price, rules.exchange_rate);
}

Amount convert_price_to_c2(const CompanyRules& rules, const Amount& price) {
    return rounded_quotient(rules.second.prices, price, rules.exchange_rate);
}

AmountPair fill_amount_pair_from_cur(const CompanyRules& rules, const Amount& amount) {
    // Follows the selected year, so the same amount can land in the other half when the user
    // changes year.
    return pair_from(rules, get_selected_year_currency(rules), amount);
}

AmountPair fill_amount_pair_from_prev(const CompanyRules& rules, const Amount& amount) {
    // Takes the previous year's currency directly, whichever year is selected.
    return pair_from(rules, rules.previous_year_currency, amount);
}
