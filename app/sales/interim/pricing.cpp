// Until the pricing is written: nothing. The task that writes it deletes this file.
#include "app/sales/documents/document_state.h"

void fill_doc_row_from_article(DocumentWindowState&, int, const DBMGRecord&, bool) {}
void complete_doc_row_from_article(DocumentWindowState&, int, const DBMGRecord&, RecordId) {}
std::optional<AmountPair> price_from_price_list(DocumentWindowState&, int, RecordId) { return std::nullopt; }
void compute_row_commissions(DocumentWindowState&, DocumentRowEntry&, const DBMGRecord*) {}
void apply_customer_discount_class(DocumentWindowState&, const DBCFRecord&) {}
std::optional<LastSale> find_last_customer_price(DocumentWindowState&, const Text<16>&, const Text<6>&, DayNumber) {
    return std::nullopt;
}
void reset_last_price_cache(DocumentWindowState&) {}
