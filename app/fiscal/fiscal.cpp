/*
 * Connects the accounting and fiscal prints to the program: their handlers and windows go into the
 * registry that the caller passes, their window procedures into a separate table. Registration
 * also installs the function that prints a VAT return, which chooses between the yearly and the
 * settlements communication by the return's kind.
 */
#include "app/fiscal/fiscal.h"

#include "app/archives/tables/vat_tables.h"
#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/fiscal/cost_centre_balance/cost_centre_balance.h"
#include "app/fiscal/cost_centre_ledgers/cost_centre_ledgers.h"
#include "app/fiscal/journal_list/journal_list.h"
#include "app/fiscal/ledgers/account_ledgers.h"
#include "app/fiscal/registers/register_prints.h"
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/fiscal/settlement/registers_settlement.h"
#include "app/fiscal/settlement/settlement.h"
#include "app/fiscal/settlement/settlement_print.h"
#include "app/fiscal/telematic/comm_subject.h"
#include "app/fiscal/telematic/vat_model_file.h"
#include "app/fiscal/trial_balance/trial_balance.h"
#include "app/fiscal/vat_list/vat_list.h"
#include "app/fiscal/vat_models/vat_models.h"
#include "app/fiscal/vat_year/vat_year.h"
#include "framework/runtime/program_registry.h"
#include "resources/fiscal/declared_handlers.h"

void register_fiscal(ProgramRegistry& registry) {
    // The registrations below take no registry argument and rely on this one being current, so the
    // object has to live until the function ends.
    const UseProgramRegistry filling(registry);
    declared::register_fiscal_handlers(registry);
    register_archive_lists();
    register_account_ledgers();
    register_cost_centre_balance();
    // Adds no window when DBMC or DBCA has no handler at this moment; a handler registered
    // afterwards would come too late for it.
    register_cost_centre_ledgers();
    // The journal list also offers its print of one entry to the journal window.
    register_journal_list();
    register_registers();
    register_relevant_operations_procedure();
    register_trial_balance();
    register_vat_settlement();
    register_vat_year();
    register_vat_list();
    register_settlement_print();
    register_settlement_data_print();
    register_vat_model_file();
    // The record window of the VAT returns prints a return as its kind asks.
    set_vat_model_print([](std::int32_t number, VatReturnKind kind) {
        (void)(kind == VatReturnKind::Yearly ? print_vat_communication(number)
                                             : print_vat_settlements_communication(number));
    });
}

void add_fiscal_procedures(ProcedureTable& procedures) {
    add_registers_procedures(procedures);
    add_comm_subject_procedures(procedures);
}
