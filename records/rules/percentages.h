// Percentages of amounts, the VAT inside a gross amount, margins, ratios and shares. A zero divisor gives zero.
#pragma once

#include "records/rules/company_rules.h"

/// Tax in lire is rounded up to the whole lira before the usual rounding.
enum class ExtraRounding { No, Yes };

/// The product of percentage and amount is rounded to the decimals of the selected year, whatever the currency.
Amount calc_percent_of_amount(const CompanyRules& rules, const Amount& percentage, const Amount& amount,
                              ExtraRounding extra, AccountCurrency currency, Precision precision);

// For discounts, charges and withholding: half up, at amount decimals.

Amount calc_percent_of_amount_c1(const CompanyRules& rules, const Percent& percentage, const Amount& amount);
Amount calc_percent_of_amount_c2(const CompanyRules& rules, const Percent& percentage, const Amount& amount);
Amount calc_percent_of_amount_cur(const CompanyRules& rules, const Percent& percentage, const Amount& amount);
/// Of each half, in its own currency.
AmountPair calc_percent_of_halves(const CompanyRules& rules, const Percent& percentage, const AmountPair& amount);

// For VAT: with the extra rounding in the first currency, half up in the second.

Amount calc_rounded_percent_c1(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                               Precision precision = Precision::Amounts);
Amount calc_rounded_percent_c2(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                               Precision precision = Precision::Amounts);
Amount calc_rounded_percent_cur(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                                Precision precision = Precision::Amounts);
Amount calc_rounded_percent_in(const CompanyRules& rules, const Percent& percentage, const Amount& amount,
                               Precision precision, AccountCurrency currency);

enum class PercentOptions { None = 0, AddBase = 1, RoundUpToStep = 4 };
FLAG_ENUM(PercentOptions);

/// Of a unit price. With a VAT rate and AddBase it gives the price that includes VAT.
AmountPair calc_percent_pair_with_options(const CompanyRules& rules, const AmountPair& price, const Percent& percentage,
                                          PercentOptions options, const AmountPair& step);
/// The same with the company's step, which also applies when the company rounds its prices with VAT.
AmountPair calc_percent_of_amount_pair(const CompanyRules& rules, const AmountPair& price, const Percent& percentage,
                                       PercentOptions options);

/// The part of a gross amount that the rate added to it: 22,00 of 122,00 at 22%.
Amount calc_included_percent(const CompanyRules& rules, const Percent& rate, const Amount& gross,
                             AccountCurrency currency, Precision precision = Precision::Amounts);

/// Cut to two decimals.
Percent calc_percent_ratio(const Amount& total, const Amount& part);
/// Rounded to four decimals. Mind the order of the arguments.
Percent calc_percent_ratio4(const Amount& part, const Amount& total);
/// Cut to four decimals; none when either value is zero.
std::optional<Amount> calc_percent_change(const Amount& new_value, const Amount& reference);

/// The markup on a zero cost; its negative is the margin on a zero price.
inline constexpr Percent boundless_percent = 99999.00_dec;

/// The gain as a percentage of the price, and of the cost. Signs are ignored.
Percent calc_margin_percent(const Amount& cost, const Amount& price);
Percent calc_markup_percent(const Amount& cost, const Amount& price);

Percent percent_of_percent(const Percent& a, const Percent& b);

/// amount × share ÷ total, at unit-price decimals.
Amount prorate_amount(const CompanyRules& rules, const Percent& share, const Percent& total, const Amount& amount,
                      AccountCurrency currency);
