// Interim: the withholding payments until their own files replace this one.
#include "app/ledger/payees/withholding_payments.h"

ErrorCode payment_head_field_proc(FieldCall&) { return ok; }
ErrorCode payment_rows_field_proc(FieldCall&) { return ok; }
ErrorCode propose_fees_for_payment(ArchiveDesc&, FormView&, FormView&) { return ok; }
ErrorCode print_withholding_payment(ArchiveDesc&, FormView&, FormView&) { return ok; }
