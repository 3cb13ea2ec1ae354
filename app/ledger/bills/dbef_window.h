// What the bills' record window keeps while it is open, and what its handler and its field procedures share.
#pragma once

#include "app/archives/record_window_access.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "records/ledger/dbef.h"
#include "resources/ledger/bills.h"

#include <span>

/// What the record window of the bills keeps while it is open.
struct BillWindow : RecordWindowPages {
    BillState pending = BillState::None; ///< the state that the next save writes: as the bill was read
    BillState marking = BillState::None; ///< what the button being pressed adds to it, until its save is over

    BillHeadForm* head() const { return page_record<BillHeadForm>("FM01"_cc); }
    std::span<BillInvoicesRow> invoices() const {
        BillInvoicesForm* form = page_record<BillInvoicesForm>("FM02"_cc);
        return form ? std::span<BillInvoicesRow>(form->rows) : std::span<BillInvoicesRow>();
    }
};

/// The state of the record window, which goes with the window.
BillWindow& bill_window();

DBEFRecord& bill_record(ArchiveDesc& archive);
/// The number after the last bill that the company has given, read afresh from the database.
int next_bill_number();

/// The bill into the window: the state that the next save keeps (none for a copy), the invoices into the rows page
/// and the state's options.
void load_dbef_record(ArchiveDesc& archive, bool duplicate);
/// The window into the bill: the state kept with what a button adds, and the rows in use packed from the first
/// reference, the others cleared.
ErrorCode collect_dbef_record(ArchiveDesc& archive);
/// The bill as the window shows it now: its customer and the invoices of the rows page.
DBEFRecord shown_bill();
/// The sum of the instalments of the rows page, into the head's amount.
void compute_dbef_total();

ErrorCode dbef_head_field_proc(FieldCall& call);
ErrorCode dbef_rows_field_proc(FieldCall& call);
