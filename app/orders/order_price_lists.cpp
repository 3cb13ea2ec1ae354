/*
 * Gathers what the conversion of a list price needs, the listed price with its currency's rate and
 * the rate of the order's currency, and leaves the arithmetic to convert_price_list_price. Each
 * call reads the records again; nothing is kept between calls.
 */
#include "app/orders/order_price_lists.h"

#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/core/tbva.h"
#include "records/warehouse/dbli.h"

CurrencyRate order_currency_rate(const Text<2>& code) {
    CurrencyRate rate{.code = code};
    // A currency not found keeps its code and the rate that CurrencyRate starts with.
    if (const std::optional<TBVARecord> currency = db::find_coded<TBVARecord>(CurrencyKey::by_code, code))
        rate.rate = Amount(currency->lire_per_unit);
    return rate;
}

std::optional<ListedPrice> find_listed_price(int list, RecordId article_id) {
    DBLPRecord row;
    // List 0 is answered without a search; a search that fails ends like one that finds nothing.
    if (list == 0 || db::value_or_reported(db::find(row, ListPriceKey::by_list_and_article,
                                                    Int16(static_cast<std::int16_t>(list)), Int32(article_id))) <= 0)
        return std::nullopt;
    return ListedPrice{.price = row.price, .currency = order_currency_rate(row.currency)};
}

ConvertedPrice price_in_order_currency(int list, RecordId article_id, const AmountPair& price,
                                       const Text<2>& order_currency) {
    return convert_price_list_price(company_rules(), price, find_listed_price(list, article_id),
                                    order_currency_rate(order_currency));
}

AmountPair order_list_price(int list, RecordId article_id, const AmountPair& price, const Text<2>& order_currency) {
    const ConvertedPrice converted = price_in_order_currency(list, article_id, price, order_currency);
    // The warning does not stop the row: the price is returned in either case.
    if (converted.warning.failed())
        (void)show_message_by_code(converted.warning);
    return converted.price;
}
