#include "app/ledger/ledger.h"

#include "app/ledger/chart/chart.h"

void register_ledger() { register_chart(); }

void add_ledger_procedures(ProcedureTable& /*procedures*/) {}
