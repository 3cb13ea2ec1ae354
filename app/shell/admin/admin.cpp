/*
 * Ties the administrator's tools to the program: four-letter commands call the journal prints, the
 * status dump and the window openers, while the window procedures go into the procedure table
 * separately. The commands discard the error codes of what they call, so a tool must tell the user
 * of a failure itself.
 */
#include "app/shell/admin/admin.h"

#include "app/shell/admin/journal_prints.h"
#include "app/shell/commands.h"
#include "app/shell/session_steps.h"
#include "framework/runtime/program_registry.h"

void add_workstations_procedure(ProcedureTable& procedures);
void add_diagnostics_procedures(ProcedureTable& procedures);
void open_debug_window();
void open_console_window();

void add_admin_procedures(ProcedureTable& procedures) {
    add_workstations_procedure(procedures);
    add_diagnostics_procedures(procedures);
}

void register_admin(ProgramRegistry& registry) {
    // The register calls below name no registry; this object directs them to the given one, so
    // they must stay within its scope.
    const UseProgramRegistry filling(registry);
    register_command("JOUR"_cc, [](FourCharCode) { (void)print_activity_journal(); });
    register_command("PRIE"_cc, [](FourCharCode) { (void)print_admin_journal(); });
    register_command("PDPD"_cc, [](FourCharCode) { open_workstations_window(); });
    register_command("DBST"_cc, [](FourCharCode) { (void)dump_db_status(); });
    register_command("MGIC"_cc, [](FourCharCode) { (void)magic_command(); });
    register_command("BUGS"_cc, [](FourCharCode) { open_debug_window(); });
    register_command("PDER"_cc, [](FourCharCode) { open_console_window(); });
    // Once this workstation has left the database on its own, the list shows who is still there.
    register_session_step(SessionStep::SelfDisconnected, [] {
        open_workstations_window();
        return ErrorCode(ok);
    });
}
