// A fiscal document window's descriptor without the window, as the tests of its rows set it up, and the figures
// they type into the rows.
#pragma once

#include "app/sales/documents/document_state.h"
#include "app/shell/archive_desc.h"
#include "framework/runtime/decimal.h"
#include "records/rules/amounts.h"
#include "tests/database/support/test_database.h"

#include <string>
#include <string_view>

inline Amount euro(std::string_view text) {
    Amount amount;
    must(DNFromText(2, Rounding::Cut, text, amount));
    return amount;
}
inline AmountPair euros(std::string_view text) { return {{}, euro(text)}; }
inline Quantity units(int count) { return Quantity::from_units(count, 0); }
inline std::string text_of(const auto& text) { return std::string(text.trimmed()); }

/// The descriptor of the fiscal documents with an empty head and a store of rows in pages of 100; false when the
/// rows could not be made.
inline bool open_document_rows(ArchiveDesc& archive) {
    archive.code = DBDFRecord::archive_code;
    archive.page_row_width = sizeof(DocumentRowsRow);
    archive.page_row_stride = sizeof(DocumentRowEntry);
    archive.flags = ArchiveFlags::PagedRows;
    archive.handler = [](ArchiveDesc&, ArchiveEvent, Arg, Arg) -> ErrorCode { return ok; };
    (void)archive.record_of<DBDFRecord>();
    return ensure_document_rows(document_state(archive), document_page_rows);
}
