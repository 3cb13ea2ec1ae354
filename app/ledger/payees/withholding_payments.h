// The payment of withheld tax for a month: its head and rows forms, the proposal of the month's unpaid fees, and the
// print of its voucher that marks those fees paid.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"

/// The field procedures of the payment's head (form 2565) and rows (form 2566).
ErrorCode payment_head_field_proc(FieldCall& call);
ErrorCode payment_rows_field_proc(FieldCall& call);

/// The six slots of the payment shown, worked out again from the rows of all its pages, as its window loads it.
void show_stored_payment_summary();

/// "Proponi": the month's unpaid fees into the rows after those already filled.
ErrorCode propose_fees_for_payment(ArchiveDesc& fees, FormView& head, FormView& rows);
/// "Stampa", once the handler has saved a changed payment: prints the voucher and, when the user confirms, marks the
/// rows' fees paid by this payment together with the payment's printed flag, or nothing.
ErrorCode print_withholding_payment(ArchiveDesc& fees, FormView& head, FormView& rows);
