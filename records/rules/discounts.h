// Discount and markup expressions as users type them, and the totals of a document row.
//
// An expression holds at most 12 characters:
//
//     10+5    a discount of 10%, then 5% of what is left: 14,5% in all
//     10-5    10% off, then 5% on: 5,5% in all; a leading minus makes the whole a surcharge
//     *1,5    a percentage as it stands
//     =8,40   a value for each unit
//     /A1     the expression of the table of discounts under that code
#pragma once

#include "records/rules/company_rules.h"

#include <string_view>

/// What parse_discount_expression answers when it succeeds.
namespace discount_kind {
/// A chain of percentages, or a percentage after `*`.
inline constexpr ErrorCode percentage = 0;
/// A value for each unit, after `=`.
inline constexpr ErrorCode value_per_unit = 1;
/// A percentage taken from the table of discounts. A value from there answers value_per_unit.
inline constexpr ErrorCode percentage_from_table = 2;
} // namespace discount_kind

/// The percentage or the value of an expression; zero for a blank one. Only the first 12 characters count.
/// Fails with msg::discount_code_missing, msg::discount_number_invalid or msg::discount_over_hundred.
ErrorCode parse_discount_expression(const CompanyRules& rules, std::string_view expression, Amount& value,
                                    DiscountText* looked_up = nullptr);

/// A parsed expression, to apply to many prices.
struct ParsedDiscount {
    ErrorCode kind = discount_kind::percentage; ///< or the failure, which gives no discount
    Amount value;
};

ParsedDiscount parse_discount(const CompanyRules& rules, std::string_view expression);

/// The discount on a price, or a value per unit times the quantity; with no quantity, the value itself.
Amount apply_discount(const CompanyRules& rules, const ParsedDiscount& discount, const Quantity* quantity,
                      const Amount& price, AccountCurrency currency, Precision precision);

/// A value per unit is typed in the currency of the prices: in the other currency it is worth its conversion.
ParsedDiscount discount_in_currency(const CompanyRules& rules, ParsedDiscount discount, AccountCurrency currency);

/// Each half of the price less what the expression takes off it, at its currency's price decimals; a value per unit
/// is taken off each unit. A zero half stays zero.
AmountPair price_less_discount(const CompanyRules& rules, const AmountPair& price, std::string_view expression);

/// Answers the kind of the expression, or its failure with a zero result.
ErrorCode calc_expression_discount(const CompanyRules& rules, std::string_view expression, const Quantity* quantity,
                                   const Amount& price, Amount& result, AccountCurrency currency, Precision precision);

Amount calc_discount_amount(const CompanyRules& rules, std::string_view expression, const Quantity* quantity,
                            const Amount& price, Precision precision = Precision::Amounts);
Amount calc_discount_amount2(const CompanyRules& rules, std::string_view expression, const Quantity* quantity,
                             const Amount& price, Precision precision = Precision::Amounts);

/// What a row of a document, an order or an offer adds up to.
struct RowTotals {
    AmountPair gross;    ///< price times quantity
    AmountPair discount; ///< of the row's own expression
    AmountPair net;      ///< with the surcharge, before the document's extra discount
    AmountPair unit;     ///< the net of each unit, after the extra discount
};

/// A blank extra discount is none; a zero quantity gives zeros.
RowTotals calc_row_totals(const CompanyRules& rules, const AmountPair& price, const Quantity& quantity,
                          std::string_view discount, std::string_view extra_discount = {},
                          const Percent& surcharge = {});

/// Price times quantity, less the discount of the expression and then of the extra expression.
AmountPair calc_discounted_amount(const CompanyRules& rules, const AmountPair& price, const Quantity& quantity,
                                  std::string_view discount, std::string_view extra_discount = {});

enum class MarkupOptions { None = 0, AddedToCost = 8, RoundUpToStep = 16 };
FLAG_ENUM(MarkupOptions);

/// The selling price of a cost and a markup expression. Without AddedToCost the markup is a margin on the price; a
/// price that a zero cost or a margin of 100% leaves undefined stays the cost.
Amount calc_price_from_markup(const CompanyRules& rules, const Amount& cost, std::string_view markup,
                              const Amount& step, AccountCurrency currency, MarkupOptions options);
/// With the company's options.
Amount calc_price_with_markup(const CompanyRules& rules, const Amount& cost, std::string_view markup,
                              const Amount& step, AccountCurrency currency);

/// Whether a half that the step changed also gets one step more.
enum class StepMode { Plain, AddStepWhenChanged };

/// The pair increased by a percentage of each half; then each half that has a step is cut to a whole number of steps.
AmountPair add_percent_with_step(const CompanyRules& rules, const AmountPair& pair, const Percent& percentage,
                                 const AmountPair& step, StepMode mode, Precision precision);
/// The same, increased by another pair.
AmountPair add_pair_with_step(const CompanyRules& rules, const AmountPair& pair, const AmountPair& increase,
                              const AmountPair& step, StepMode mode, Precision precision);
