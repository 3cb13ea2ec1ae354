// The procedure windows of the year's maintenance: what each sets at its opening, which fields its options open, and
// what "Accetta" runs.
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/procedures/accounting_resets.h"
#include "app/ledger/procedures/closed_items.h"
#include "app/ledger/procedures/old_records.h"
#include "app/ledger/procedures/reconciliations.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "resources/ledger/year_resets.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr FourCharCode kind_item = "TIEL"_cc;
// Option value of a definitive run in the closed-items and reconciliation windows; both open at 1,
// so a definitive run has to be chosen.
constexpr std::uint32_t definitive = 2;

/// A trial reconciliation writes no entry, so it asks for no day.
void follow_reconciliation_kind(DialogObject& dialog) {
    // The last argument is the lock: any option but 2 locks the day, so it opens for a definitive
    // run alone.
    lock_form_field(dialog, "INDT"_cc, option_value(dialog, kind_item) != 2);
}

/// The fees are chosen by their certification year, the other two archives by a day.
void follow_purged_archive(DialogObject& dialog) {
    // One of the two fields is open at a time: option 2 opens ANNO and locks DATA, any other
    // option does the reverse.
    const bool fees = option_value(dialog, kind_item) == 2;
    lock_form_field(dialog, "ANNO"_cc, !fees);
    lock_form_field(dialog, "DATA"_cc, fees);
}

// Joins two sources: the options come from the window's data, the typed fields from its form
// record. Without the form record nothing runs.
void run_closed_items(DialogObject& dialog, ByteView) {
    const auto* form = WMGetFormRecord<ClosedItemsOptionsForm>(dialog, form_item);
    if (!form)
        return;
    const ClosedItemsData& data = dialog.data<ClosedItemsData>();
    delete_closed_open_items({
        .definitive = data.kind.get() == definitive,
        .writes_off = data.entries.get() != 0,
        .limit = form->adat,
        .threshold = half_of(form->sald, get_selected_year_currency(company_rules())),
        .from = form->dcod,
        .through = form->acod,
        .entry_day = form->indt,
    });
}

// Hands on both the day and the year, whichever field was locked, so the archive decides which one
// applies. The option number is cast straight to the enumeration, so the window's option order and
// the values of OldRecords must stay in step. The Control key is read here, when the run starts,
// not when the window opens.
void run_purge(DialogObject& dialog, ByteView) {
    const auto* form = WMGetFormRecord<OldRecordsOptionsForm>(dialog, form_item);
    if (!form)
        return;
    run_old_records_purge({
        .archive = static_cast<OldRecords>(dialog.data<OldRecordsData>().archive.get()),
        .last_day = form->data,
        .certification_year = form->anno.get(),
        .linked_too = has(WMGetModifiers(), ModifierKeys::Control),
    });
}

// The day is passed for a trial too, although its field is then locked; the first argument tells
// the two runs apart.
void run_reconciliation(DialogObject& dialog, ByteView) {
    const auto* form = WMGetFormRecord<ReconciliationOptionsForm>(dialog, form_item);
    if (form)
        reconcile_customer_balances(dialog.data<ReconciliationsData>().kind.get() == definitive, form->indt);
}

} // namespace

// Where a window's fields depend on an option, the same function is given both as the reaction to
// that option and as the step on showing. Without the second, the locks would not match the
// default until the user touched the option.
void register_year_resets() {
    add_accounting_procedure({
        .code = "AZZC"_cc,
        .member = members::azzc,
        .window = windows::accounting_resets,
        .defaults = [](DialogObject& dialog) { dialog.data<AccountingResetsData>().groups = 0; },
        .report = [](DialogObject& dialog,
                     ByteView) { (void)run_accounting_resets(dialog.data<AccountingResetsData>().groups.get()); },
    });
    add_accounting_procedure({
        .code = "ELPA"_cc,
        .member = members::elpa,
        .window = windows::closed_items,
        .defaults =
            [](DialogObject& dialog) {
                // Opens with option 1 and no write-off entries, so the run that changes least is
                // the one proposed.
                ClosedItemsData& data = dialog.data<ClosedItemsData>();
                data.kind = 1;
                data.entries = 0;
            },
        .control_item = kind_item,
        .control_list = 1531,
        .report = run_closed_items,
    });
    // Opens at archive 1, for which follow_purged_archive leaves the day open and the year locked.
    add_accounting_procedure({
        .code = "ELSP"_cc,
        .member = members::elsp,
        .window = windows::old_records,
        .defaults = [](DialogObject& dialog) { dialog.data<OldRecordsData>().archive = 1; },
        .reactions = {{kind_item, follow_purged_archive}},
        .shown = follow_purged_archive,
        .report = run_purge,
    });
    add_accounting_procedure({
        .code = "RICC"_cc,
        .member = members::ricc,
        .window = windows::reconciliations,
        .defaults = [](DialogObject& dialog) { dialog.data<ReconciliationsData>().kind = 1; },
        .reactions = {{kind_item, follow_reconciliation_kind}},
        .shown = follow_reconciliation_kind,
        .report = run_reconciliation,
    });
}
