/*
 * Works out the net total first, then derives the unit value and both commissions from it, and
 * adds the commissions last.
 */
#include "records/rules/commission_amounts.h"

#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/percentages.h"

namespace {

AmountPair rate_of(const CompanyRules& rules, const Percent& rate, const AmountPair& net) {
    // A zero rate gives zero in both currencies without working out a percentage.
    return rate.is_zero() ? AmountPair{} : calc_percent_of_halves(rules, rate, net);
}

} // namespace

CommissionFigures compute_commission_figures(const CompanyRules& rules, const CommissionTerms& terms) {
    CommissionFigures figures;
    figures.net_total =
        calc_discounted_amount(rules, terms.unit_price, terms.quantity, terms.discount, terms.global_discount);
    figures.net_unit = compute_average_price(rules, terms.quantity, figures.net_total);
    figures.fixed = rate_of(rules, terms.fixed_rate, figures.net_total);
    // Both rates apply to the same net total, not one after the other: on 200, rates of 5 and 2
    // give 10 and 4, in all 14.
    figures.variable = rate_of(rules, terms.variable_rate, figures.net_total);
    figures.total = commission_total(rules, figures.fixed, figures.variable);
    return figures;
}

AmountPair commission_total(const CompanyRules& rules, const AmountPair& fixed, const AmountPair& variable) {
    AmountPair total = fixed;
    add_amount_pair(rules, variable, total);
    return total;
}
