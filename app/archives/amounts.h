// The arithmetic of records/rules/amounts.h for the company of the session.
#pragma once

#include "app/shell/session_area.h"
#include "records/rules/amounts.h"

/// Gives the field formats the company's decimals. Call it whenever they or the selected year may have changed.
void set_print_precisions();

// The rules are asked for again at each call and nothing is kept here between calls. A caller that
// needs several answers from one state should take company_rules() once, as set_print_precisions
// does.
inline int current_amount_decimals() { return company_rules().current_amount_decimals(); }

// The call inside has one argument more, so overload resolution picks the function of the rules
// header and not this one. The result lands in target.
inline void add_amount_cur(const Amount& operand, Amount& target) { add_amount_cur(company_rules(), operand, target); }

inline void subtract_amount_cur(const Amount& operand, Amount& target) {
    subtract_amount_cur(company_rules(), operand, target);
}

inline void mul_amount_cur(const Amount& operand, Amount& target) { mul_amount_cur(company_rules(), operand, target); }

// The divisor comes first and target is the dividend, which is overwritten: the reverse of the
// written order.
inline void div_amount_cur(const Amount& divisor, Amount& target) { div_amount_cur(company_rules(), divisor, target); }

inline void mul_amount_by_qty_cur(const Quantity& quantity, Amount& target) {
    mul_amount_by_qty_cur(company_rules(), quantity, target);
}

// Returns the result and leaves both operands as they were, where add_amount_cur overwrites its
// target.
inline Amount sum_amounts(const Amount& a, const Amount& b) { return sum_amounts(company_rules(), a, b); }

inline Amount diff_amounts(const Amount& a, const Amount& b) { return diff_amounts(company_rules(), a, b); }

// The caller names the year here; add_amount_cur has no year to give.
inline void add_amount_of_year(const Amount& operand, Amount& target, FiscalYear year) {
    add_amount_of_year(company_rules(), operand, target, year);
}

inline void subtract_amount_of_year(const Amount& operand, Amount& target, FiscalYear year) {
    subtract_amount_of_year(company_rules(), operand, target, year);
}

inline void add_amount_pair(const AmountPair& operand, AmountPair& target) {
    add_amount_pair(company_rules(), operand, target);
}

inline void subtract_amount_pair(const AmountPair& operand, AmountPair& target) {
    subtract_amount_pair(company_rules(), operand, target);
}

// Takes the same types as add_amount_pair, so the compiler does not notice when one is called for
// the other. The rules hold separate decimals for prices and for amounts.
inline void add_price_pair(const AmountPair& operand, AmountPair& target) {
    add_price_pair(company_rules(), operand, target);
}

inline void subtract_price_pair(const AmountPair& operand, AmountPair& target) {
    subtract_price_pair(company_rules(), operand, target);
}

inline void mul_amount_pair_by_qty(const Quantity& quantity, AmountPair& target) {
    mul_amount_pair_by_qty(company_rules(), quantity, target);
}

inline void div_price_pair_by_qty(const Quantity& quantity, AmountPair& target) {
    div_price_pair_by_qty(company_rules(), quantity, target);
}

// Gives a new pair and leaves the price untouched, where mul_amount_pair_by_qty works in place.
inline AmountPair calc_pair_times_quantity(const Quantity& quantity, const AmountPair& price) {
    return calc_pair_times_quantity(company_rules(), quantity, price);
}

inline AmountPair compute_average_price(const Quantity& quantity, const AmountPair& value) {
    return compute_average_price(company_rules(), quantity, value);
}

inline void add_quantity(const Quantity& operand, Quantity& target) { add_quantity(company_rules(), operand, target); }

inline void subtract_quantity(const Quantity& operand, Quantity& target) {
    subtract_quantity(company_rules(), operand, target);
}

inline void mul_quantity(const Quantity& operand, Quantity& target) { mul_quantity(company_rules(), operand, target); }

inline void div_quantity(const Quantity& divisor, Quantity& target) { div_quantity(company_rules(), divisor, target); }

/// Whether a price is nought in the half that the company's prices are typed in.
inline bool price_is_zero(const AmountPair& price) {
    // With 0 in the reference half and 5 in the other, the price still counts as nought.
    return half_of(price, session().status.reference_currency.get()).is_zero();
}

inline AccountCurrency get_selected_year_currency() { return get_selected_year_currency(company_rules()); }

inline bool is_currency_changeover() { return is_currency_changeover(company_rules()); }

inline Amount convert_amount_to_c1(const Amount& amount) { return convert_amount_to_c1(company_rules(), amount); }

inline Amount convert_amount_to_c2(const Amount& amount) { return convert_amount_to_c2(company_rules(), amount); }

// Same signature as convert_amount_to_c1: choose by what the number is, since a price and an
// amount are both an Amount here.
inline Amount convert_price_to_c1(const Amount& price) { return convert_price_to_c1(company_rules(), price); }

inline Amount convert_price_to_c2(const Amount& price) { return convert_price_to_c2(company_rules(), price); }

inline AmountPair fill_amount_pair_from_cur(const Amount& amount) {
    return fill_amount_pair_from_cur(company_rules(), amount);
}

// An argument meant for fill_amount_pair_from_cur fits here too; the choice rests with the caller
// alone.
inline AmountPair fill_amount_pair_from_prev(const Amount& amount) {
    return fill_amount_pair_from_prev(company_rules(), amount);
}
