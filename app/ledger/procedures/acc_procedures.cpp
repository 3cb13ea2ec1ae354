// The option windows of the accounting procedures, and the balances' two.
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/procedures/balances.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/members/procedure_table.h"
#include "resources/ledger/procedures.h"

namespace {

// Adds the windows for carrying balances forward and for checking them to the print windows'
// table, and lets the print windows' procedure handle their events. Each entry carries the
// callbacks that this procedure needs: form checks, defaults and the report to run. Registration
// must come before a window is looked up by its code.
constexpr int acc_procedures_slot = 92;
constexpr FourCharCode form_item = "FM01"_cc;

/// The day must be set and may not pass the last definitive journal print nor the open items' take-over.
ErrorCode take_over_fields(FieldCall& call) {
    const auto* options = call.form<const TakeOverOptionsForm>();
    // The day is checked only on leaving the form, so a half-typed date is not refused.
    if (call.n != field_event::leaving || !options)
        return ok;
    return check_take_over_day(options->data);
}

void take_over(DialogObject& dialog, ByteView) {
    if (const auto* options = WMGetFormRecord<TakeOverOptionsForm>(dialog, form_item))
        carry_balances_forward(*options);
}

} // namespace

// The table is shared with the print windows, so a code must be unique among both.
void add_accounting_procedure(AccountingProcedure procedure) { add_print_window(std::move(procedure)); }

const AccountingProcedure* find_accounting_procedure(FourCharCode code) { return find_print_window(code); }

ErrorCode acc_procedures_proc(const DialogEvent& event) { return acc_prints_proc(event); }

void add_accounting_procedures_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(acc_procedures_slot, "acc_procedures_proc", acc_procedures_proc);
}

void register_accounting_procedures() {
    add_accounting_procedure({
        .code = "RIPS"_cc,
        .member = members::rips,
        .window = windows::take_over,
        .form_fields = take_over_fields,
        .report = take_over,
        .closes_after_report = true,
    });
    // The default is set in the same dialog data that the report later reads, so it holds unless
    // the user changes it.
    add_accounting_procedure({
        .code = "VERS"_cc,
        .member = members::vers,
        .window = windows::balance_check,
        .defaults = [](DialogObject& dialog) { dialog.data<BalanceCheckData>().tist = 1; },
        .report = [](DialogObject& dialog, ByteView) { check_balances(dialog.data<BalanceCheckData>()); },
    });
}
