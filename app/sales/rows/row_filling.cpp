/*
 * Puts an article into a document row in two calls on the same row of the state's archive. The
 * first clears the row, so whatever the caller sets has to come between the two; the second
 * computes the amounts from it.
 */
#include "app/sales/rows/row_filling.h"

#include "app/archives/business_tables.h"

void begin_article_row(DocumentWindowState& state, int row, const DBMGRecord& article, bool lots_active) {
    clear_doc_row_entry(state, row);
    fill_doc_row_from_article(state, row, article, lots_active);
    DocumentRowsRow& shown = document_row(*state.archive, row).shown;
    // With the weight mark set, the pricing copies the article's picture here, which can be blank.
    if (shown.ride.is_blank())
        shown.ride = article.description;
    if (shown.risl.is_blank())
        shown.risl = document_lot_none;
}

void complete_article_row(DocumentWindowState& state, int row, const DBMGRecord& article, RecordId article_id,
                          bool lots_active) {
    complete_doc_row_from_article(state, row, article, article_id);
    DocumentRowEntry& entry = document_row(*state.archive, row);
    if (!entry.shown.rici.is_blank() && entry.vat_rate.is_zero())
        entry.vat_rate = get_vat_rate(entry.shown.rici);
    (void)row_totals_with_global_discount(state, entry);
    update_row_lot_mark(state, row, lots_active);
}
