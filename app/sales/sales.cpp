/*
 * Gathers the registrations of the sales area behind one call, and its window procedures behind
 * another. Declared handlers receive the registry as an argument; the registrations after them
 * take none and run while the registry object made first is still alive.
 */
#include "app/sales/sales.h"

#include "app/sales/agents/commission_runs.h"
#include "app/sales/documents/definitive.h"
#include "app/sales/lots_credit/lots_credit.h"
#include "app/sales/printing/batch_printing.h"
#include "app/sales/printing/customer_invoice_file.h"
#include "app/sales/printing/parcel_label_hooks.h"
#include "app/sales/printing/sales_print_forms.h"
#include "app/sales/statistics/statistics.h"
#include "app/sales/statistics/statistics_outputs.h"
#include "app/sales/terminal/document_terminal.h"
#include "app/sales/utilities/sales_utilities.h"
#include "framework/runtime/program_registry.h"
#include "resources/sales/declared_handlers.h"

void register_sales(ProgramRegistry& registry) {
    // It has to be a named object: it lasts until the function returns and so spans the calls
    // below, while an unnamed temporary would be gone before the first.
    const UseProgramRegistry filling(registry);
    // The archives' handlers, which their declarations in resources/sales/ name.
    declared::register_sales_handlers(registry);
    register_sales_utilities();
    register_sales_print_forms();
    register_commission_runs();
    register_batch_printing();
    register_definitive_print();
    register_parcel_labels();
    register_document_terminal();
    register_customer_invoice_file();
    register_statistics();
    register_statistics_outputs();
    register_lots_credit_reports();
}

void add_sales_procedures(ProcedureTable& procedures) { add_sales_utilities_procedures(procedures); }
