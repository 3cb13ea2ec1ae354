// A row that the kits and the till receipts write from an article, as a code typed fills it: the pricing's two steps,
// around which the caller sets quantity, price and discount.
#pragma once

#include "app/archives/articles.h"
#include "app/sales/documents/document_state.h"

/// The row cleared and filled from its article; a description or lot mark that the pricing leaves blank comes from the
/// article.
void begin_article_row(DocumentWindowState& state, int row, const DBMGRecord& article, bool lots_active);
/// The rest of the row from its article, with its link and marks, then its amounts from what it now holds: the lot
/// mark is of the quantity set, which the mark of the filling did not know yet.
void complete_article_row(DocumentWindowState& state, int row, const DBMGRecord& article, RecordId article_id,
                          bool lots_active);
/// The class's price or discount into a row: a net price replaces the row's price, with a discount of 0 where the
/// workstation asks for one.
void take_class_price(DocumentRowsRow& shown, const ClassPrice& found);
