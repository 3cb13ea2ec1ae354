#include "app/ledger/ledger.h"

#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/bills/bill_prints.h"
#include "app/ledger/bills/bills_archive.h"
#include "app/ledger/chart/chart.h"
#include "app/ledger/customers/customers.h"
#include "app/ledger/deferred_vat/deferred_vat.h"
#include "app/ledger/journal/journal.h"
#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/open_items/open_items.h"
#include "app/ledger/payees/payees.h"
#include "app/ledger/payments/payment_orders.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/relevant_operations/relevant_operations.h"
#include "framework/runtime/program_registry.h"

void register_ledger(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_customers();
    register_banks();
    register_chart();
    register_payees();
    register_relevant_operations();
    register_accounting_procedures();
    register_open_item_checks();
    register_unlink_open_items();
    register_open_item_prints();
    register_open_item_statements();
    register_bill_prints();
    register_due_schedules();
    register_journal();
    register_open_items();
    register_deferred_vat();
    register_bills_archive();
    register_payment_orders();
}

void add_ledger_procedures(ProcedureTable& procedures) {
    add_banks_procedures(procedures);
    add_accounting_procedures_procedures(procedures);
    add_open_items_procedures(procedures);
    add_payment_orders_procedures(procedures);
}
