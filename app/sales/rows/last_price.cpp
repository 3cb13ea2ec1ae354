// The last price at which an article went to a customer: from a cache of the customer's invoices and delivery notes,
// made again for another customer, another day limit, or after the window stored or deleted a document.
#include "app/sales/documents/document_state.h"
#include "database/database.h"

namespace {

bool counts_for_last_price(DocumentKind kind) {
    return kind == DocumentKind::Invoice || kind == DocumentKind::DeliveryNote;
}

ErrorCode build_last_prices(LastPriceCache& cache, const Text<6>& customer, DayNumber limit) {
    cache.by_article.clear();
    cache.built = false;
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_customer, customer);
    std::vector<DBRIRow> rows;
    // By the key, a customer's documents come in the order of their internal numbers: the last one's price stays.
    for (const DBDFRecord& document : documents) {
        if (!counts_for_last_price(document.kind.get()) || (limit.is_set() && !(document.date < limit)))
            continue;
        TRY(db::read_rows(rows, documents.id()));
        for (const DBRIRow& row : rows)
            cache.by_article[std::string(row.article.view())] = {
                .price = row.unit_price, .document = document.head.number.get(), .date = document.date};
    }
    TRY(documents.status());
    cache.customer = customer;
    cache.limit = limit;
    cache.built = true;
    return ok;
}

} // namespace

void free_last_price_cache(DocumentWindowState& state) { state.last_prices = LastPriceCache{}; }

void reset_last_price_cache(DocumentWindowState& state) { free_last_price_cache(state); }

std::optional<LastSale> find_last_customer_price(DocumentWindowState& state, const Text<16>& article,
                                                 const Text<6>& customer, DayNumber limit) {
    if (article.is_blank() || customer.is_blank())
        return std::nullopt;
    LastPriceCache& cache = state.last_prices;
    if (!cache.built || cache.customer != customer || cache.limit != limit) {
        if (build_last_prices(cache, customer, limit).failed()) {
            // What was read is not the whole story: the next question reads again.
            reset_last_price_cache(state);
            return std::nullopt;
        }
    }
    const auto found = cache.by_article.find(std::string(article.view()));
    if (found == cache.by_article.end())
        return std::nullopt;
    return found->second;
}
