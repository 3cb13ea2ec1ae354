// The percentages of records/rules/percentages.h for the company of the session.
#pragma once

#include "app/shell/session_area.h"
#include "records/rules/percentages.h"

// As with the other wrappers here, the added first argument selects the overload that takes the
// rules, so the call does not come back to itself. `company_rules()` is asked on each call and
// nothing is kept between calls. The percentage is an `Amount` here, not a `Percent`.
inline Amount calc_percent_of_amount(const Amount& percentage, const Amount& amount, ExtraRounding extra,
                                     AccountCurrency currency, Precision precision) {
    return calc_percent_of_amount(company_rules(), percentage, amount, extra, currency, precision);
}

inline Amount calc_percent_of_amount_c1(const Percent& percentage, const Amount& amount) {
    return calc_percent_of_amount_c1(company_rules(), percentage, amount);
}

inline Amount calc_percent_of_amount_c2(const Percent& percentage, const Amount& amount) {
    return calc_percent_of_amount_c2(company_rules(), percentage, amount);
}

inline Amount calc_percent_of_amount_cur(const Percent& percentage, const Amount& amount) {
    return calc_percent_of_amount_cur(company_rules(), percentage, amount);
}

// Both halves go through in one call, under the same rules.
inline AmountPair calc_percent_of_halves(const Percent& percentage, const AmountPair& amount) {
    return calc_percent_of_halves(company_rules(), percentage, amount);
}

// A caller that names no precision gets `Precision::Amounts`; it is passed on explicitly, so the
// default that counts is the one written here.
inline Amount calc_rounded_percent_c1(const Percent& percentage, const Amount& amount,
                                      Precision precision = Precision::Amounts) {
    return calc_rounded_percent_c1(company_rules(), percentage, amount, precision);
}

inline Amount calc_rounded_percent_c2(const Percent& percentage, const Amount& amount,
                                      Precision precision = Precision::Amounts) {
    return calc_rounded_percent_c2(company_rules(), percentage, amount, precision);
}

inline Amount calc_rounded_percent_cur(const Percent& percentage, const Amount& amount,
                                       Precision precision = Precision::Amounts) {
    return calc_rounded_percent_cur(company_rules(), percentage, amount, precision);
}

// The precision has no default, because the currency after it must be given. Mind the order:
// `calc_percent_of_amount` takes the currency first.
inline Amount calc_rounded_percent_in(const Percent& percentage, const Amount& amount, Precision precision,
                                      AccountCurrency currency) {
    return calc_rounded_percent_in(company_rules(), percentage, amount, precision, currency);
}

// The price comes before the percentage, unlike in the functions above, and `step` is handed on
// along with the options.
inline AmountPair calc_percent_pair_with_options(const AmountPair& price, const Percent& percentage,
                                                 PercentOptions options, const AmountPair& step) {
    return calc_percent_pair_with_options(company_rules(), price, percentage, options, step);
}

// Takes the same options as `calc_percent_pair_with_options`, but no step.
inline AmountPair calc_percent_of_amount_pair(const AmountPair& price, const Percent& percentage,
                                              PercentOptions options) {
    return calc_percent_of_amount_pair(company_rules(), price, percentage, options);
}

// The currency must be named, while the precision may be left out, since it stands last.
inline Amount calc_included_percent(const Percent& rate, const Amount& gross, AccountCurrency currency,
                                    Precision precision = Precision::Amounts) {
    return calc_included_percent(company_rules(), rate, gross, currency, precision);
}

// Both `share` and `total` are of type `Percent`, so the compiler cannot notice them swapped.
inline Amount prorate_amount(const Percent& share, const Percent& total, const Amount& amount,
                             AccountCurrency currency) {
    return prorate_amount(company_rules(), share, total, amount, currency);
}
