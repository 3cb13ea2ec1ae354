/*
 * Gathers the accounting tables' separate register functions into one call, which runs each of
 * them once.
 */
#include "app/archives/tables/accounting_tables.h"

void register_accounting_tables() {
    register_payment_terms();
    register_accounting_causals();
    register_vat_registers();
    register_companies();
    register_simple_accounting_tables();
    register_party_groups();
    register_eec_groupings();
    register_accounting_prints();
}
