/*
 * Gathers the ledger's registrations in two entry points, one filling a program registry and the
 * other a procedure table. Each only hands over to the modules that own the handlers, prints and
 * dialogs, and returns nothing to its caller. A new ledger module has to be added to the entry
 * point that matches what it offers, or both.
 */
#include "app/ledger/ledger.h"

#include "app/ledger/assets/assets.h"
#include "app/ledger/assets/depreciation_run.h"
#include "app/ledger/banks/bank_branches.h"
#include "app/ledger/bills/bill_prints.h"
#include "app/ledger/cost_centres/distribution_dialog.h"
#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/ledger/open_item_prints/open_item_statements.h"
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/open_items/open_items.h"
#include "app/ledger/payees/fees.h"
#include "app/ledger/payments/payment_orders.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/procedures/accounting_resets.h"
#include "app/ledger/procedures/intrastat.h"
#include "app/ledger/procedures/vat_communication.h"
#include "app/ledger/procedures/year_closing.h"
#include "framework/runtime/program_registry.h"
#include "resources/ledger/declared_handlers.h"

void register_ledger(ProgramRegistry& registry) {
    // The register calls further down take no registry argument, so this object, alive until the
    // function returns, has to be constructed before them.
    const UseProgramRegistry filling(registry);
    // The archives' handlers, which their declarations in resources/ledger/ name.
    declared::register_ledger_handlers(registry);
    register_accounting_procedures();
    register_open_item_checks();
    register_unlink_open_items();
    register_open_item_prints();
    register_open_item_statements();
    register_bill_prints();
    register_due_schedules();
    register_payment_orders();
    register_depreciation();
    register_year_resets();
    register_vat_communication();
    register_intrastat();
    register_year_closing();
}

// The caller's table is passed by reference from module to module, so all of them add to the same
// one.
void add_ledger_procedures(ProcedureTable& procedures) {
    add_assets_procedures(procedures);
    add_banks_procedures(procedures);
    add_accounting_procedures_procedures(procedures);
    add_open_items_procedures(procedures);
    add_cost_distribution_procedures(procedures);
    add_fees_procedures(procedures);
    add_payment_orders_procedures(procedures);
}
