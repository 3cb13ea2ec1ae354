// The general ledger's archives: customers and suppliers, banks, the company's bank accounts, payees, the chart of
// accounts and the VAT-relevant operations.
#pragma once

#include "framework/ui/members/procedure_table.h"

class ProgramRegistry;

/// Their declarations and handlers; each archive's command is offered once both are there.
void register_ledger(ProgramRegistry& registry);
/// The window procedures of the ledger's own dialogs.
void add_ledger_procedures(ProcedureTable& procedures);
