// The option windows of the accounting procedures of the fiscal year (the menu "Contabilità"): one window procedure
// for all, and a table of the windows that later packages add to.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/dialogs/dialog_object.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/procedure_table.h"

#include <functional>
#include <string_view>

/// One option window of the accounting procedures, by its code, which is also its menu command. Later packages add
/// theirs with add_accounting_procedure; a command is registered once its window is.
struct AccountingProcedure {
    FourCharCode code;
    int member = 0;
    int window = 0;
    /// Fills the window's data record and the embedded form before the items exist.
    std::function<void(DialogObject& dialog)> defaults;
    /// The field procedure of the form FM01; none for a window without one.
    FieldProc form_fields;
    /// The control list that follows the value of an option item: the item and the list.
    FourCharCode control_item = FourCharCode::None;
    int control_list = 0;
    /// Runs on "Accetta" with the window's data record and the form's, once both passed their checks.
    std::function<void(DialogObject& dialog)> target;
    bool closes_after_target = false;
    /// Runs on the button "Aggiorna" of a window that has one, once the data passed the same checks.
    std::function<void(DialogObject& dialog)> update;
};

void add_accounting_procedure(AccountingProcedure procedure);
/// Null for a code nobody added.
const AccountingProcedure* find_accounting_procedure(FourCharCode code);

/// The window procedure of every accounting procedure window.
ErrorCode acc_procedures_proc(const DialogEvent& event);

/// The balances' procedures and their commands.
void register_accounting_procedures();
void add_accounting_procedures_procedures(ProcedureTable& procedures);
