// What a row of a customer's order takes from its article apart from the window: the price and discount from the
// sale price, a running promotion, the order's price list, the customer's discount class and the framework agreement,
// in that order; the article's reference cost; and the packages and weight of the order's rows.
#pragma once

#include "records/rules/company_rules.h"
#include "records/rules/order_rows.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <optional>
#include <span>

/// What the customer's discount class gives for the article.
struct ClassTerms {
    enum Answer { Nothing = 0, Discount = 1, NetPrice = 2 } answer = Nothing;
    DiscountText discount;
    AmountPair net_price;
};

/// The agreement's row for the article.
struct AgreementTerms {
    AmountPair price;
    DiscountText discount;
    AmountPair reference_cost; ///< zero: the article's stands
};

/// Where a row's price can come from, as the records of the article, the order and the customer give it.
struct OrderRowPriceSources {
    AmountPair sale_price;         ///< the article's base price
    DiscountText default_discount; ///< the article's own discount, for a customer without a class
    DayRange promotion;            ///< the days of the article's promotional price, both included
    AmountPair promotional_price;
    DayNumber today; ///< the day the row is typed, not the order's date
    /// The article's price in the order's price list, with the list's currency; none when the order names no list
    /// or the list lacks the article.
    std::optional<ListedPrice> listed;
    CurrencyRate order_currency;
    /// The customer has a discount class, and what it gives for the article.
    std::optional<ClassTerms> class_terms;
    /// A class's net price comes with the discount "0" (a workstation's option).
    bool class_price_zero_discount = false;
    AmountPair reference_cost; ///< the article's
    /// The order names an agreement that the table holds, and its row for the article when there is one.
    bool agreement_found = false;
    std::optional<AgreementTerms> agreement;
};

struct OrderRowPrice {
    AmountPair price;
    DiscountText discount;
    AmountPair reference_cost;
    /// The agreement has no row for the article: the row leaves it, with the price that the other sources gave.
    bool leaves_agreement = false;
    /// msg::exchange_rate_zero when a rate of zero left the price list's price unconverted.
    ErrorCode warning = ok;
};

/// The promotional price while the promotion runs, else the price list's in the order's currency (the sale price
/// when the list lacks the article); the article's discount, or the class's discount or net price; then the
/// agreement's price, discount and reference cost over all of them.
OrderRowPrice price_order_row(const CompanyRules& rules, const OrderRowPriceSources& sources);

/// The purchase price of the article's active supplier; a supplier number outside 1 to 3 counts as the first.
const AmountPair& active_supplier_price(const DBMGRecord& article);

/// The cost that an order's margin is measured by: the active supplier's purchase price (a supplier number outside
/// 1 to 3 counts as the first); when that is zero, the average cost of the opening stock and the purchases of the
/// year's block, zero when they hold no quantity.
AmountPair article_reference_cost(const CompanyRules& rules, const DBMGRecord& article, const ProgressiveBlock& year);

/// A row of an order as its packages and weight count it.
struct PackagedRow {
    Quantity fiscal_quantity;
    std::int16_t packages_per_unit = 0;
    Quantity unit_weight;
};

/// The packages and the weight of an order; each is none when it does not fit its field of the head (a 16-bit number,
/// a text of 8 characters), which then keeps what it held: a figure is never cut to a wrong one.
struct PackagesAndWeight {
    std::optional<std::int16_t> packages;
    std::optional<Text<8>> weight;
};

/// Rows of zero fiscal quantity count nothing. The packages are the integer part of their sum; the weight is its
/// decimal text with the company's quantity decimals, padded with blanks.
PackagesAndWeight order_packages_and_weight(const CompanyRules& rules, std::span<const PackagedRow> rows);
