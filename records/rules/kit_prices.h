// The prices of a kit's components: what each row is worth, the kit's total, and the two ways of repricing the rows,
// to a wanted total or by a variation typed as a discount.
//
// A row is worth its unit price times its quantity, less its discount expression. Repricing leaves alone the rows of
// quantity zero and those priced -1 in the working currency, which stand for the component's own sale price; the
// others share what has to change. Each half of the prices is worked out at its own currency's decimals.
#pragma once

#include "records/rules/company_rules.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

/// A kit holds at most this many component rows.
inline constexpr std::size_t most_kit_parts = 100;

/// One component row with a code.
struct KitRowPrice {
    Quantity quantity;
    AmountPair price;
    DiscountText discount;
    /// The component's sale price, which a row priced -1 is worth per unit.
    AmountPair standing_price;
};

/// Whether the row is priced -1 in the working currency: it takes the component's own sale price.
bool takes_component_price(const CompanyRules& rules, const KitRowPrice& row);

/// What the row adds to the kit's total.
AmountPair kit_row_value(const CompanyRules& rules, const KitRowPrice& row);
AmountPair kit_total(const CompanyRules& rules, std::span<const KitRowPrice> rows);

/// Reprices the rows so that the kit's total becomes `wanted`: each row in proportion to its value, or by its
/// quantity when the rows to reprice are worth nothing; then a rounding pass, repeated on the true total, brings
/// what rounding left over onto the first rows that can take it.
void reprice_kit_to_total(const CompanyRules& rules, std::span<KitRowPrice> rows, const AmountPair& wanted);

/// Changes each unit price by the variation, read as a discount: `10` lowers it by 10 %, `-10` raises it by 10 %,
/// `=5` lowers it by 5,00. After a percentage the total is brought to the old total changed by the same percentage.
/// Answers the kind of the expression (discount_kind), or its failure, which changes no price. An expression of the
/// table of discounts is given back in `looked_up`.
ErrorCode reprice_kit_by_variation(const CompanyRules& rules, std::span<KitRowPrice> rows, std::string_view variation,
                                   DiscountText* looked_up = nullptr);

/// A component's unit price under a price of the whole kit: its share of `kit_price` in proportion to what it is
/// worth in the kit (`value` of `kit_total`), rounded half up to the prices' decimals, for one unit of its `quantity`.
/// Each half is worked out apart; a half in which the kit is worth nothing gives nothing. Nullopt when the kit is worth
/// nothing in the working currency, or the component has no quantity: it keeps its own price.
std::optional<AmountPair> kit_share_unit_price(const CompanyRules& rules, const AmountPair& value,
                                               const AmountPair& kit_total, const AmountPair& kit_price,
                                               const Quantity& quantity);
