// Until the row detail and the totals are written: nothing. The task that writes them deletes this file.
#include "app/sales/documents/document_state.h"

FieldProc document_detail_field_proc(DocumentWindowState&) {
    return [](FieldCall&) -> ErrorCode { return ok; };
}
FieldProc vat_summary_field_proc(DocumentWindowState&) {
    return [](FieldCall&) -> ErrorCode { return ok; };
}
void compute_row_availability(DocumentWindowState&, int) {}
void refresh_row_figures(DocumentWindowState&, int) {}
void refresh_parcel_totals(DocumentWindowState&, bool) {}
ErrorCode refresh_doc_totals(DocumentWindowState&) { return ok; }
void show_doc_due_dates(DocumentWindowState&) {}
void enable_due_dates_button(DocumentWindowState&) {}
