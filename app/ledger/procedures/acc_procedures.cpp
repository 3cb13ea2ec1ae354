// The option windows of the accounting procedures. One window procedure serves them all: it knows each window by its
// code, which is also its menu command, and finds in the table of procedures its defaults, its form's checks, the
// control list that follows an option and the work that "Accetta" starts.
#include "app/archives/layout_windows.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/procedures/balances.h"
#include "app/print/print_state.h"
#include "app/print/print_windows.h"
#include "app/print/selection_conditions.h"
#include "app/shell/commands.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/members/procedure_table.h"
#include "resources/ledger/procedures.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

constexpr int acc_procedures_slot = 92;
enum Button { cancel_button = 1, accept_button = 2, update_button = 3 };
constexpr FourCharCode form_item = "FM01"_cc;

std::vector<AccountingProcedure>& procedures_table() {
    static std::vector<AccountingProcedure> table;
    return table;
}

/// Whether the window's procedure is running, and whether the window was asked to close meanwhile.
struct ProcedureWindow {
    bool running = false;
    bool close_pending = false;
};

/// The value of an option item: the chosen radio button or pop-up entry, as 1, 2, 3.
int option_block(DialogObject& dialog, FourCharCode item) { return option_value(dialog, item); }

void apply_control_list(DialogObject& dialog, const AccountingProcedure& procedure) {
    if (procedure.control_list == 0)
        return;
    if (const int block = option_block(dialog, procedure.control_item); block > 0)
        WMApplyControlList(dialog, procedure.control_list, block);
}

void window_shown(DialogObject& dialog, const AccountingProcedure& procedure) {
    WMItemOp(dialog, form_item, WPreset);
    apply_control_list(dialog, procedure);
    Item(dialog, form_item).accept();
}

void accept(DialogObject& dialog, const std::function<void(DialogObject& dialog)>& action, bool closes) {
    if (WMGetSelection(dialog) > 0)
        return;
    ProcedureWindow& window = dialog.state<ProcedureWindow>();
    window.running = true;
    if (action)
        action(dialog);
    window.running = false;
    Item(dialog, form_item).accept();
    if (closes || window.close_pending) {
        window.close_pending = false;
        dialog.request_close();
    }
}

/// "Altre Opzioni presenti" shows while the window's selection holds conditions.
void show_other_options(DialogObject& dialog) {
    if (!Item(dialog, "ACTI"_cc).exists())
        return;
    SelectionQuery query;
    Item(dialog, "ACTI"_cc).show(sel_find_query(dialog.code(), query) >= 0 && query.has_conditions());
}

/// A window asked to close while its procedure prints cancels the print and closes once the procedure returns.
ErrorCode close_requested(DialogObject& dialog) {
    ProcedureWindow& window = dialog.state<ProcedureWindow>();
    if (!window.running)
        return ok;
    (void)cancel_running_print(dialog.code());
    window.close_pending = true;
    return 1;
}

} // namespace

void add_accounting_procedure(AccountingProcedure procedure) {
    const FourCharCode code = procedure.code;
    const int member = procedure.member, window = procedure.window;
    // Added again, as at a second start of the ledger, a window keeps one entry.
    std::vector<AccountingProcedure>& table = procedures_table();
    const auto same = std::ranges::find(table, code, &AccountingProcedure::code);
    if (same != table.end())
        *same = std::move(procedure);
    else
        table.push_back(std::move(procedure));
    if (!is_command_registered(code))
        register_command(code, [member, window](FourCharCode) { (void)open_layout_window(member, window); });
}

const AccountingProcedure* find_accounting_procedure(FourCharCode code) {
    for (const AccountingProcedure& procedure : procedures_table())
        if (procedure.code == code)
            return &procedure;
    return nullptr;
}

ErrorCode acc_procedures_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    const AccountingProcedure* procedure = find_accounting_procedure(dialog.code());
    if (procedure == nullptr)
        return ok;
    switch (event.operation) {
        case WLayout:
            (void)sel_create_query(dialog.code());
            if (procedure->form_fields)
                WMSetFormFieldProc(dialog, form_item, procedure->form_fields);
            if (procedure->defaults)
                procedure->defaults(dialog);
            return ok;
        case WSet:
            if (!event.item)
                window_shown(dialog, *procedure);
            return ok;
        case WCloseRequest: return close_requested(dialog);
        case WIdle: show_other_options(dialog); return ok;
        case WClose: (void)sel_delete_query(dialog.code()); return ok;
        default: break;
    }
    if (event.changed("otbt"_cc))
        (void)sel_open_editor(dialog.code());
    else if (event.pressed("buts"_cc, cancel_button))
        dialog.request_close();
    else if (event.pressed("buts"_cc, accept_button))
        accept(dialog, procedure->target, procedure->closes_after_target);
    else if (event.pressed("buts"_cc, update_button) && procedure->update)
        accept(dialog, procedure->update, false);
    else if (procedure->control_list != 0 && event.changed(procedure->control_item))
        apply_control_list(dialog, *procedure);
    return ok;
}

void add_accounting_procedures_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(acc_procedures_slot, "acc_procedures_proc", acc_procedures_proc);
}

// The balances' two windows

namespace {

/// The day must be set and may not pass the last definitive journal print nor the open items' take-over.
ErrorCode take_over_fields(FieldCall& call) {
    if (call.n != field_event::leaving || call.record.size() < sizeof(TakeOverOptionsForm))
        return ok;
    const auto& options = *reinterpret_cast<const TakeOverOptionsForm*>(call.record.data());
    return check_take_over_day(options.data);
}

void take_over(DialogObject& dialog) {
    if (const auto* options = WMGetFormRecord<TakeOverOptionsForm>(dialog, form_item))
        carry_balances_forward(*options);
}

} // namespace

void register_accounting_procedures() {
    add_accounting_procedure({
        .code = "RIPS"_cc,
        .member = members::rips,
        .window = windows::take_over,
        .form_fields = take_over_fields,
        .target = take_over,
        .closes_after_target = true,
    });
    add_accounting_procedure({
        .code = "VERS"_cc,
        .member = members::vers,
        .window = windows::balance_check,
        .defaults = [](DialogObject& dialog) { dialog.data<BalanceCheckData>().tist = 1; },
        .target = [](DialogObject& dialog) { check_balances(dialog.data<BalanceCheckData>()); },
    });
}
