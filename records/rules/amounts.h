// Sums, products and conversions of amounts, prices and quantities, rounded half up to the company's decimals.
//
// A verb (add, subtract, mul, div) changes its last argument; all else gives its result. A zero divisor gives zero.
// To copy, clear, compare or negate, the values need no call: `a = b`, `a = {}`, `a < b`, `-a`, `a.is_negative()`.
#pragma once

#include "records/rules/company_rules.h"

inline constexpr int percent_decimals = 2;

struct PercentPair {
    Percent first;
    Percent second;

    friend bool operator==(const PercentPair&, const PercentPair&) = default;
};

// What is the same for every company

inline bool is_amount_pair_nonzero(const AmountPair& pair) { return !pair.first.is_zero() || !pair.second.is_zero(); }
inline void negate_amount_pair(AmountPair& pair) { pair = {-pair.first, -pair.second}; }

void add_amount_2dec(const Amount& operand, Amount& target);
/// To whole units, with no decimals.
void make_amount_whole(Amount& amount);

void add_percent_2dec(const Percent& operand, Percent& target);
void sub_percent_2dec(const Percent& operand, Percent& target);
void mul_percent_2dec(const Percent& operand, Percent& target);
void add_percent_pair_2dec(const PercentPair& operand, PercentPair& target);

// Amounts in the currency of the selected year

void add_amount_cur(const CompanyRules& rules, const Amount& operand, Amount& target);
void subtract_amount_cur(const CompanyRules& rules, const Amount& operand, Amount& target);
void mul_amount_cur(const CompanyRules& rules, const Amount& operand, Amount& target);
void div_amount_cur(const CompanyRules& rules, const Amount& divisor, Amount& target);
void mul_amount_by_qty_cur(const CompanyRules& rules, const Quantity& quantity, Amount& target);
Amount sum_amounts(const CompanyRules& rules, const Amount& a, const Amount& b);
Amount diff_amounts(const CompanyRules& rules, const Amount& a, const Amount& b);

// Amounts in the currency of a given year

void add_amount_of_year(const CompanyRules& rules, const Amount& operand, Amount& target, FiscalYear year);
void subtract_amount_of_year(const CompanyRules& rules, const Amount& operand, Amount& target, FiscalYear year);

// Pairs: each half at the decimals of its own currency

void add_amount_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target);
void subtract_amount_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target);
void add_price_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target);
void subtract_price_pair(const CompanyRules& rules, const AmountPair& operand, AmountPair& target);
void mul_amount_pair_by_qty(const CompanyRules& rules, const Quantity& quantity, AmountPair& target);
void div_price_pair_by_qty(const CompanyRules& rules, const Quantity& quantity, AmountPair& target);
AmountPair calc_pair_times_quantity(const CompanyRules& rules, const Quantity& quantity, const AmountPair& price);
AmountPair compute_average_price(const CompanyRules& rules, const Quantity& quantity, const AmountPair& value);

// Quantities

void add_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target);
void subtract_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target);
void mul_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target);
void div_quantity(const CompanyRules& rules, const Quantity& divisor, Quantity& target);

// Currencies: c1 is the first, c2 the second

AccountCurrency get_selected_year_currency(const CompanyRules& rules);
/// Whether the previous year was kept in lire and the current one is in euro.
bool is_currency_changeover(const CompanyRules& rules);

Amount convert_amount_to_c1(const CompanyRules& rules, const Amount& amount);
Amount convert_amount_to_c2(const CompanyRules& rules, const Amount& amount);
Amount convert_price_to_c1(const CompanyRules& rules, const Amount& price);
Amount convert_price_to_c2(const CompanyRules& rules, const Amount& price);

/// The amount is in the currency of the selected year, or of the previous one; the other half is its conversion.
AmountPair fill_amount_pair_from_cur(const CompanyRules& rules, const Amount& amount);
AmountPair fill_amount_pair_from_prev(const CompanyRules& rules, const Amount& amount);
