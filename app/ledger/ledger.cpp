#include "app/ledger/ledger.h"

void register_ledger() {}

void add_ledger_procedures(ProcedureTable& /*procedures*/) {}
