#include "app/sales/rows/row_filling.h"

#include "app/archives/business_tables.h"

void begin_article_row(DocumentWindowState& state, int row, const DBMGRecord& article, bool lots_active) {
    clear_doc_row_entry(state, row);
    fill_doc_row_from_article(state, row, article, lots_active);
    DocumentRowsRow& shown = document_row(*state.archive, row).shown;
    shown.rica = article.code;
    if (shown.ride.is_blank())
        shown.ride = article.description;
    if (shown.rium.is_blank())
        shown.rium = article.unit;
    if (shown.rici.is_blank())
        shown.rici = state.customer_vat_code ? *state.customer_vat_code : article.vat_code;
    if (shown.risl.is_blank())
        shown.risl = document_lot_none;
}

void complete_article_row(DocumentWindowState& state, int row, const DBMGRecord& article, RecordId article_id,
                          bool lots_active) {
    complete_doc_row_from_article(state, row, article, article_id);
    DocumentRowEntry& entry = document_row(*state.archive, row);
    entry.article_id = article_id;
    const bool has_vat_code = !entry.shown.rici.is_blank();
    if (has_vat_code && entry.vat_rate.is_zero())
        entry.vat_rate = get_vat_rate(entry.shown.rici);
    entry.flags = has_vat_code ? DocumentRowFlags::InUse | DocumentRowFlags::HasVatCode : DocumentRowFlags::InUse;
    (void)row_totals_with_global_discount(state, entry);
    update_row_lot_mark(state, row, lots_active);
}
