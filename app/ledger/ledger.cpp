#include "app/ledger/ledger.h"

#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/chart/chart.h"
#include "app/ledger/customers/customers.h"
#include "app/ledger/journal/journal.h"
#include "app/ledger/payees/payees.h"
#include "app/ledger/relevant_operations/relevant_operations.h"

void register_ledger() {
    register_customers();
    register_banks();
    register_chart();
    register_payees();
    register_relevant_operations();
    register_journal();
}

void add_ledger_procedures(ProcedureTable& procedures) { add_banks_procedures(procedures); }
