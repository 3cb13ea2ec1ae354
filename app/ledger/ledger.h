// The general ledger's archives: customers and suppliers, banks, the company's bank accounts, payees, the chart of
// accounts and the VAT-relevant operations.
#pragma once

#include "framework/ui/members/procedure_table.h"

/// Their handlers, declarations, commands and the database's rules that they rely on.
void register_ledger();
/// The window procedures of the ledger's own dialogs.
void add_ledger_procedures(ProcedureTable& procedures);
