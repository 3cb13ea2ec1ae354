// The print that comes before a document is made definitive, apart from the window's code: the print engine's
// headers and the dialogs' do not meet in one file.
#pragma once

#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>

/// Whether the type's layout is there, among the program's layouts or the user's print modules.
bool has_document_layout(const TBTDRecord& type);

/// The print dialog for the type's documents, the document in the type's copies with `number` (0: its own) and, when
/// asked, its lots attachment to the same destination. True only when all of it reached its destination: a cancel or
/// a failure (shown) gives false.
bool print_document_for_numbering(const TBTDRecord& type, const DBDFRecord& head, std::span<const DBRIRow> rows,
                                  std::int32_t number, bool lots_attachment);
