/*
 * Works out an article's prices and chooses the price and discount that a purchase is proposed at.
 * Recalculation runs forward from the list or purchase price to the sale price, and from there to
 * the price with VAT and the net price. Each step writes into the same ArticlePrices that the next
 * one reads, so their order matters.
 */
#include "records/rules/article_prices.h"

#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

AmountPair price_with_vat(const CompanyRules& rules, const AmountPair& price, const Percent& rate) {
    return calc_percent_of_amount_pair(rules, price, rate, PercentOptions::AddBase);
}

AmountPair price_without_vat(const CompanyRules& rules, const AmountPair& gross, const Percent& rate) {
    if (rate.is_zero() || rate.is_negative())
        return gross;
    // Each currency takes off its own included VAT and rounds at its own price decimals: a gross
    // of 122 at 22% includes 22 and leaves 100.
    return in_both_currencies([&](AccountCurrency currency) {
        const Amount& half = half_of(gross, currency);
        const int decimals = rules.decimals(currency, Precision::Prices);
        return rounded_difference(decimals, half,
                                  calc_included_percent(rules, rate, half, currency, Precision::Prices));
    });
}

AmountPair round_sale_price(const CompanyRules& rules, const AmountPair& price) {
    if (!has(rules.price_rounding, PriceRoundingFlags::SalePrice))
        return price;
    AmountPair rounded_price = price;
    round_to_step_if_set(Rounding::Up, rounded_price.first, rules.price_step.first);
    round_to_step_if_set(Rounding::Up, rounded_price.second, rules.price_step.second);
    return rounded_price;
}

void reprice_article(const CompanyRules& rules, ArticlePrices& prices, PriceStart start) {
    if (start == PriceStart::ListPrice && is_amount_pair_nonzero(prices.list_price))
        prices.purchase_price = price_less_discount(rules, prices.list_price, prices.supplier_discount.view());
    // A markup needs a purchase price to act on, so without either one the sale price falls back
    // to the list price. The company's step goes into the markup calculation itself;
    // round_sale_price serves only the fallback.
    if (is_amount_pair_nonzero(prices.purchase_price) && !prices.markup.is_blank())
        prices.sale_price = in_both_currencies([&](AccountCurrency currency) {
            return calc_price_with_markup(rules, half_of(prices.purchase_price, currency), prices.markup.view(),
                                          half_of(rules.price_step, currency), currency);
        });
    else
        prices.sale_price = round_sale_price(rules, prices.list_price);
    if (!is_amount_pair_nonzero(prices.sale_price))
        return;
    prices.price_with_vat = price_with_vat(rules, prices.sale_price, prices.vat_rate);
    prices.net_price = price_less_discount(rules, prices.sale_price, prices.promotional_discount.view());
}

ProposedPurchase proposed_purchase_price(const DBMGRecord& article, ProposedPurchasePrice mode) {
    const int active = article.active_supplier.get();
    // Suppliers 1 to 3 stand at indexes 0 to 2: 2 reads suppliers[1], while 0 or 4 reads
    // suppliers[0].
    const ArticleSupplier& supplier = article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0];
    const bool from_list = mode == ProposedPurchasePrice::ListPrice ||
                           (mode != ProposedPurchasePrice::PurchasePrice && !supplier.discount.is_blank());
    if (from_list)
        return {.price = article.list_price, .discount = supplier.discount};
    return {.price = supplier.price, .discount = DiscountText()};
}
