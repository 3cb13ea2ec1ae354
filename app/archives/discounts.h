// The discounts, row totals and instalments of records/rules/ for the company of the session.
#pragma once

#include "app/shell/session_area.h"
#include "records/rules/discounts.h"
#include "records/rules/instalments.h"

inline ErrorCode parse_discount_expression(std::string_view expression, Amount& value,
                                           DiscountText* looked_up = nullptr) {
    return parse_discount_expression(company_rules(), expression, value, looked_up);
}

inline RowTotals calc_row_totals(const AmountPair& price, const Quantity& quantity, std::string_view discount,
                                 std::string_view extra_discount = {}, const Percent& surcharge = {}) {
    return calc_row_totals(company_rules(), price, quantity, discount, extra_discount, surcharge);
}

inline Amount calc_price_with_markup(const Amount& cost, std::string_view markup, const Amount& step,
                                     AccountCurrency currency) {
    return calc_price_with_markup(company_rules(), cost, markup, step, currency);
}

inline std::vector<InstalmentEntry> compute_instalments(DayNumber start, const AmountPair& taxable,
                                                        const AmountPair& vat, const TBPGRecord& term) {
    return compute_instalments(company_rules(), start, taxable, vat, term);
}

struct FieldCall;

/// A discount expression of a form's field in its normal form: one taken from the table of discounts is written out
/// in the field. A faulty expression gives the failure of its evaluation.
ErrorCode normalise_discount_field(FieldCall& call, FourCharCode field, std::string_view expression);

/// What a coded field shows in place of several codes: the program's text DIVE.
void load_dive_text();
