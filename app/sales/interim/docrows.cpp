// Until the rows page is written: nothing. The task that writes it deletes this file.
#include "app/sales/documents/document_state.h"

FieldProc document_rows_field_proc(DocumentWindowState&) {
    return [](FieldCall&) -> ErrorCode { return ok; };
}
ErrorCode check_document_before_save(DocumentWindowState&) { return ok; }
void refresh_doc_totals_and_payment(DocumentWindowState&) {}
void recompute_all_row_totals(DocumentWindowState&) {}
ErrorCode insert_description_rows(DocumentWindowState&, std::string_view) { return ok; }
ErrorCode apply_description_lines(DocumentWindowState&) { return ok; }
void open_row_order(DocumentWindowState&) {}
void apply_dimensions(DocumentWindowState&) {}
