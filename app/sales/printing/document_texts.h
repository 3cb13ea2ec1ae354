// What the lists and the prints of fiscal documents share beyond the figures: the words for who carries the goods,
// and the stock movement of a document set free from it once the document is deleted or taken into an invoice.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/sales/dbdf.h"

#include <cstdint>
#include <string_view>

/// "Mittente" when the sender carries the goods, "Destinatario" when the recipient does, the first carrier when a
/// carrier does; for a document that names none of them `text` is left as it was.
void transport_by_text(const DBDFRecord& document, Text<50>& text);

/// The stock movement of the document with that internal number, no longer linked to it: its document link and its
/// mark of a movement made by a document are cleared, so that it stays as a movement of its own; with a reference
/// text (the invoice that took a delivery note) its first 10 characters and `date` become the movement's invoice
/// number and date. The movement is written back with a raw put, which keeps its rows, their order links and the
/// stock as they are: inside the caller's db::Transaction it goes with the caller's other writes.
///
/// ok, also when the document has no movement; otherwise the failure of the read or the write. Outside a transaction
/// it is reported under the tag MVFL with `internal_error` (the caller's number for where it happened) before it is
/// returned; inside one nothing is shown, and the caller tells of its failure once the transaction has ended.
ErrorCode unlink_document_movement(std::int32_t document, ErrorCode internal_error,
                                   std::string_view invoice_reference = {}, DayNumber date = {});
