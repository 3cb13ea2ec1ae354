/*
 * Puts a document's transport choice into printable words, and rewrites a document's stock
 * movement so that it stands alone. A local function finds, changes and stores the movement; the
 * public one wraps it and decides only whether a failure is reported here or left to the caller's
 * transaction.
 */
#include "app/sales/printing/document_texts.h"

#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/warehouse/dbmv.h"

void transport_by_text(const DBDFRecord& document, Text<50>& text) {
    switch (document.transport_by.get()) {
        case TransportBy::Sender: text = Text<50>("Mittente"); return;
        case TransportBy::Recipient: text = Text<50>("Destinatario"); return;
        case TransportBy::Carrier: text = document.carrier; return;
        default: return;
    }
}

namespace {

constexpr FourCharCode movement_failure_tag = "MVFL"_cc;

ErrorCode unlink_movement(std::int32_t document, std::string_view invoice_reference, DayNumber date) {
    DBMVRecord movement;
    const RecordId id = TRY_VALUE(db::find(movement, StockMovementKey::by_document, Int32(document)));
    if (id == 0)
        return ok;
    movement.document = Int32(0);
    movement.flags = movement.flags.get() & ~MovementFlags::Generated;
    // An empty reference leaves both invoice fields untouched, so a date passed without one is
    // ignored. A reference of 14 characters keeps its first 10, the size of the field.
    if (!invoice_reference.empty()) {
        movement.invoice = Text<10>(invoice_reference.substr(0, Text<10>::size()));
        movement.invoice_date = date;
    }
    return db::put(movement, id);
}

} // namespace

ErrorCode unlink_document_movement(std::int32_t document, ErrorCode internal_error, std::string_view invoice_reference,
                                   DayNumber date) {
    const ErrorCode unlinked = unlink_movement(document, invoice_reference, date);
    if (unlinked.failed() && !db::is_in_transaction())
        report_error(unlinked, movement_failure_tag, TXFormat("%d", internal_error.value()));
    return unlinked;
}
