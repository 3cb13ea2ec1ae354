/*
 * Prices a row in layers, each overwriting what the one before left: promotion or price list, then
 * the class's terms or the article's discount, then the agreement. The sequence of the calls is
 * therefore the precedence of the sources. The other functions take the article's reference cost
 * from its supplier prices or its average cost, and sum the packages and weight of an order's
 * rows, leaving a figure unset when its field cannot hold it.
 */
#include "records/rules/order_prices.h"

#include "records/rules/amounts.h"
#include "records/rules/rounding.h"
#include "records/rules/stock.h"

#include <limits>
#include <string>

namespace {

/// The discount that comes with a class's net price where the workstation asks for one.
const DiscountText class_price_discount("0");

/// The decimals a row's weight is worked out at before the sum is brought to the company's quantity decimals.
constexpr int weight_decimals = 4;

// Only a net price replaces the row's price. The other answers, Nothing included, leave the price
// alone and take the discount held in the terms, not the article's default one.
void take_class_terms(const OrderRowPriceSources& sources, OrderRowPrice& row) {
    const ClassTerms& terms = *sources.class_terms;
    if (terms.answer == ClassTerms::NetPrice) {
        row.price = terms.net_price;
        if (sources.class_price_zero_discount)
            row.discount = class_price_discount;
    } else {
        row.discount = terms.discount;
    }
}

// Must run last, since it overwrites price and discount whatever gave them. An agreement without a
// row for the article changes neither and only raises the flag.
void take_agreement(const OrderRowPriceSources& sources, OrderRowPrice& row) {
    if (!sources.agreement_found)
        return;
    if (!sources.agreement) {
        row.leaves_agreement = true;
        return;
    }
    row.price = sources.agreement->price;
    row.discount = sources.agreement->discount;
    if (is_amount_pair_nonzero(sources.agreement->reference_cost))
        row.reference_cost = sources.agreement->reference_cost;
}

} // namespace

OrderRowPrice price_order_row(const CompanyRules& rules, const OrderRowPriceSources& sources) {
    OrderRowPrice row{.price = sources.sale_price, .reference_cost = sources.reference_cost};
    // A promotion goes by the day the row is typed, and its price is taken as it stands.
    if (sources.promotion.contains(sources.today)) {
        row.price = sources.promotional_price;
    } else {
        // The sale price goes through the conversion too when no list price exists: 100 at an
        // order rate of 2 becomes 50 in the first half.
        const ConvertedPrice converted =
            convert_price_list_price(rules, sources.sale_price, sources.listed, sources.order_currency);
        row.price = converted.price;
        row.warning = converted.warning;
    }
    if (sources.class_terms)
        take_class_terms(sources, row);
    else
        row.discount = sources.default_discount;
    take_agreement(sources, row);
    return row;
}

// The result refers into `article`, so it must not outlive that record.
const AmountPair& active_supplier_price(const DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0].price;
}

AmountPair article_reference_cost(const CompanyRules& rules, const DBMGRecord& article, const ProgressiveBlock& year) {
    const AmountPair& cost = active_supplier_price(article);
    if (is_amount_pair_nonzero(cost))
        return cost;
    return compute_average_cost(rules, year, AverageCostOptions::WithOpeningStock);
}

PackagesAndWeight order_packages_and_weight(const CompanyRules& rules, std::span<const PackagedRow> rows) {
    Amount packages;
    Amount weight;
    for (const PackagedRow& row : rows) {
        if (row.fiscal_quantity.is_zero())
            continue;
        Amount per_unit;
        (void)DNFromLong(0, row.packages_per_unit, per_unit);
        packages = rounded_sum(rules.quantity_decimals, packages,
                               rounded_product(rules.quantity_decimals, row.fiscal_quantity, per_unit));
        // The weight keeps four decimals until the end so that small rows are not lost: with two
        // quantity decimals, three rows of 0.004 give 0.012 and then 0.01, where rounding each row
        // first would give 0.
        weight = rounded_sum(weight_decimals, weight,
                             rounded_product(weight_decimals, row.fiscal_quantity, Amount(row.unit_weight)));
    }
    PackagesAndWeight figures;
    // The range is tested on the 64-bit value before narrowing: 40000 packages leave the figure
    // unset, and the weight is still worked out.
    const std::int64_t whole = DNToInteger(packages);
    if (whole >= std::numeric_limits<std::int16_t>::min() && whole <= std::numeric_limits<std::int16_t>::max())
        figures.packages = static_cast<std::int16_t>(whole);
    const std::string text = DNToText(rounded(rules.quantity_decimals, weight));
    if (text.size() <= Text<8>::size())
        figures.weight = Text<8>(text);
    return figures;
}
