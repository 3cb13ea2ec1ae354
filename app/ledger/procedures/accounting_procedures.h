// The option windows of the accounting procedures of the fiscal year (the menu "Contabilità"). They work as the print
// windows do, with one procedure and one table that later packages add to.
#pragma once

#include "app/print/print_windows.h"

class ProcedureTable;

/// One option window of the accounting procedures, by its code, which is also its menu command: its defaults, its
/// form's checks, the control list that follows an option, what "Accetta" runs (its `report`) and, for a window
/// with the button "Aggiorna", its `update`. A command is registered once its window is added.
using AccountingProcedure = PrintWindow;

void add_accounting_procedure(AccountingProcedure procedure);
/// Null for a code nobody added.
const AccountingProcedure* find_accounting_procedure(FourCharCode code);

/// The window procedure of every accounting procedure window: the print windows' own.
ErrorCode acc_procedures_proc(const DialogEvent& event);

/// The balances' procedures and their commands.
void register_accounting_procedures();
void add_accounting_procedures_procedures(ProcedureTable& procedures);
