// A fiscal document window's descriptor without the window, as the tests of its rows set it up.
#pragma once

#include "app/sales/documents/document_state.h"
#include "app/shell/archive_desc.h"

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
