// An article's price chain: from the list price, less the supplier's discount, to the purchase price; raised by the
// markup to the sale price; with VAT; and less the promotional discount to the net price. Each amount is a pair, and
// each half is worked out in its own currency.
#pragma once

#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"

struct ArticlePrices {
    AmountPair list_price;          ///< "Prezzo di Listino"
    DiscountText supplier_discount; ///< of the active supplier on the list price
    AmountPair purchase_price;      ///< "Prezzo di acquisto"
    DiscountText markup;            ///< on the purchase price
    AmountPair sale_price;          ///< "Prezzo di vendita"
    Percent vat_rate;               ///< of the article's VAT code
    AmountPair price_with_vat;      ///< "Prezzo IVA inclusa"
    DiscountText promotional_discount;
    AmountPair net_price; ///< the sale price less the promotional discount
};

/// Where a recalculation starts: a changed list price or supplier discount reprices the purchase too, a changed
/// purchase price or markup only what follows it.
enum class PriceStart { ListPrice, PurchasePrice };

/// Each figure after the start follows from the one before. Without a markup the sale price is the list price. A zero
/// list price leaves the purchase price as it is, and a zero sale price the price with VAT and the net price.
void reprice_article(const CompanyRules& rules, ArticlePrices& prices, PriceStart start);

/// The price with VAT at the rate, rounded up to the company's step when it rounds prices with VAT.
AmountPair price_with_vat(const CompanyRules& rules, const AmountPair& price, const Percent& rate);
/// The net of a price typed with VAT: the gross less the VAT that it includes; a zero rate leaves it as it is.
AmountPair price_without_vat(const CompanyRules& rules, const AmountPair& gross, const Percent& rate);
/// Each half rounded to the company's step of its currency, when the company rounds its sale prices.
AmountPair round_sale_price(const CompanyRules& rules, const AmountPair& price);

/// What a purchase of the article is proposed at, by the company's choice: the list price with the active supplier's
/// discount, that supplier's purchase price, or (Variable) the list price where the supplier has a discount and the
/// purchase price where it has none. An active supplier outside 1 to 3 counts as the first.
struct ProposedPurchase {
    AmountPair price;
    DiscountText discount;
};
ProposedPurchase proposed_purchase_price(const DBMGRecord& article, ProposedPurchasePrice mode);
