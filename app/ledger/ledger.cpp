#include "app/ledger/ledger.h"

#include "app/ledger/customers/customers.h"

void register_ledger() { register_customers(); }

void add_ledger_procedures(ProcedureTable& /*procedures*/) {}
