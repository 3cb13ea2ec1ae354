// Until the head is written: nothing. The task that writes it deletes this file.
#include "app/sales/documents/document_state.h"

// The functions here ignore their arguments and touch no field, row or state. Those that return an
// ErrorCode answer ok, as does the field handler, so a caller goes on as after a success and
// cannot tell that nothing was done.
FieldProc document_head_field_proc(DocumentWindowState&) {
    return [](FieldCall&) -> ErrorCode { return ok; };
}
ErrorCode preview_document_number(DocumentWindowState&, const Text<2>&) { return ok; }
void recompute_credit_state(DocumentWindowState&) {}
void sum_document_charges(DocumentWindowState&, bool) {}
void recompute_collection_charges(DocumentWindowState&) {}
void recompute_transport_charges(DocumentWindowState&) {}
void apply_payment_terms(DocumentWindowState&, const Text<8>&) {}
void take_customer(DocumentWindowState&, const DBCFRecord&) {}
ErrorCode bring_order_by_number(DocumentWindowState&, std::int32_t) { return ok; }
ErrorCode bring_order_from_fulfilment(DocumentWindowState&, std::int32_t, const std::map<int, Quantity>&, int) {
    return ok;
}
