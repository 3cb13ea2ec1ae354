/*
 * Takes three exposures from a customer's credit limit in both currencies, then tests one half of
 * the result against a threshold.
 */
#include "records/rules/credit_exposure.h"

#include "records/rules/amounts.h"

AmountPair residual_credit(const CompanyRules& rules, const DBCFRecord& customer) {
    AmountPair residual = customer.credit_limit;
    for (const AmountPair* exposure :
         {&customer.open_items_balance, &customer.bills_falling_due, &customer.to_be_invoiced})
        subtract_amount_pair(rules, *exposure, residual);
    return residual;
}

bool is_beyond_credit(const CompanyRules& rules, const AmountPair& residual, const AmountPair& threshold) {
    const AccountCurrency currency = get_selected_year_currency(rules);
    // With a threshold of 100, a residual of -100.01 is beyond the credit and -100 is not.
    return half_of(residual, currency) < -half_of(threshold, currency);
}
