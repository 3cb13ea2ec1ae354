// Until the kits and the till receipts are written: nothing. The task that writes them deletes this file.
#include "app/sales/documents/document_state.h"

ErrorCode expand_kit_into_rows(DocumentWindowState&) { return ok; }
void cancel_kit_row(DocumentWindowState&) {}
ErrorCode import_receipt_into_document(DocumentWindowState&) { return ok; }
