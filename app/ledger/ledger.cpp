#include "app/ledger/ledger.h"

#include "app/ledger/banks/bank_branches.h"

void register_ledger() { register_banks(); }

void add_ledger_procedures(ProcedureTable& procedures) { add_banks_procedures(procedures); }
