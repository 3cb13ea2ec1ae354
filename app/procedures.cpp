/*
 * Builds the one table of procedures that initialise hands to SHRegistryInit, by passing an empty
 * table through the subsystems' add functions in turn. It is built before SHLoadMembers loads the
 * program's members, so that the names they carry have a table to be looked up in.
 */
#include "app/procedures.h"

#include "app/archives/column_chooser.h"
#include "app/archives/find_window.h"
#include "app/archives/list_window.h"
#include "app/archives/lookups.h"
#include "app/archives/notes_window.h"
#include "app/archives/record_window.h"
#include "app/archives/sub_dialogs.h"
#include "app/archives/tables/archive_status.h"
#include "app/archives/tables/fixed_codes.h"
#include "app/fiscal/fiscal.h"
#include "app/ledger/ledger.h"
#include "app/orders/orders.h"
#include "app/print/preview_window.h"
#include "app/print/print_registration.h"
#include "app/print/print_windows.h"
#include "app/print/selection_conditions.h"
#include "app/sales/sales.h"
#include "app/shell/admin/admin.h"
#include "app/shell/config_forms.h"
#include "app/shell/database_opening.h"
#include "app/shell/error_box.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/startup_window.h"
#include "app/shell/status_window.h"
#include "app/shell/user_login.h"
#include "app/shell/wizard_window.h"
#include "app/warehouse/warehouse.h"

// Runs before the data dictionary, the preferences and any database are opened, so an add function
// called from here cannot count on them. Each call starts from an empty table and keeps nothing
// between calls.
ProcedureTable program_procedures() {
    // Each subsystem that has windows adds its own here, in one call.
    ProcedureTable procedures;
    add_status_window_procedures(procedures);
    add_login_procedures(procedures);
    add_database_opening_procedures(procedures);
    add_startup_window_procedures(procedures);
    add_progress_procedures(procedures);
    add_wizard_procedures(procedures);
    add_admin_procedures(procedures);
    add_selection_procedures(procedures);
    add_preview_procedures(procedures);
    add_print_dialog_procedures(procedures);
    add_print_windows_procedures(procedures);
    add_column_chooser_procedures(procedures);
    add_find_window_procedures(procedures);
    add_record_window_procedures(procedures);
    add_fixed_codes_procedures(procedures);
    add_message_procedures(procedures);
    // Needed early: a dictionary that does not open is reported right after install_error_box,
    // before the later registrations.
    add_error_box_procedures(procedures);
    add_list_window_procedures(procedures);
    add_lookup_procedures(procedures);
    add_notes_window_procedures(procedures);
    add_sub_dialog_procedures(procedures);
    add_config_forms_procedure(procedures);
    add_archive_status_procedures(procedures);
    // The business areas add just their procedures here; register_ledger and its like run later in
    // initialise, against the program registry.
    add_ledger_procedures(procedures);
    add_fiscal_procedures(procedures);
    add_warehouse_procedures(procedures);
    add_sales_procedures(procedures);
    add_orders_procedures(procedures);
    return procedures;
}
