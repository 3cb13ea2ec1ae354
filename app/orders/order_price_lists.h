// The records an order's row reads for the price that its price list gives in the order's currency: the list's price
// of the article and the rates of the currencies. The orders of both kinds price their rows through here; the
// arithmetic is the rules' (records/rules/order_rows.h).
#pragma once

#include "database/types.h"
#include "framework/runtime/text.h"
#include "records/rules/order_rows.h"

#include <optional>

/// A currency with the rate that the table of currencies gives it; no rate for a blank code or one the table lacks.
CurrencyRate order_currency_rate(const Text<2>& code);

/// The article's price in a price list (0: none), with the list's currency; none when the list lacks the article.
std::optional<ListedPrice> find_listed_price(int list, RecordId article_id);

/// The price in the order's currency by the order's price list for the article, else `price`; a rate of zero leaves
/// it as it is, with the warning in the answer for the caller to show.
ConvertedPrice price_in_order_currency(int list, RecordId article_id, const AmountPair& price,
                                       const Text<2>& order_currency);

/// As price_in_order_currency, the warning of a rate of zero shown to the user.
AmountPair order_list_price(int list, RecordId article_id, const AmountPair& price, const Text<2>& order_currency);
