#include "app/ledger/ledger.h"

#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/chart/chart.h"
#include "app/ledger/customers/customers.h"
#include "app/ledger/deferred_vat/deferred_vat.h"
#include "app/ledger/open_items/open_items.h"
#include "app/ledger/payees/payees.h"
#include "app/ledger/relevant_operations/relevant_operations.h"

void register_ledger() {
    register_customers();
    register_banks();
    register_chart();
    register_payees();
    register_relevant_operations();
    register_open_items();
    register_deferred_vat();
}

void add_ledger_procedures(ProcedureTable& procedures) {
    add_banks_procedures(procedures);
    add_open_items_procedures(procedures);
}
