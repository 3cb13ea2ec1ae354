// The commands of the repairs and of the help menu, with the progress box and the report of what was left.
#include "app/shell/commands.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/job_clock.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/repairs/repairs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/cost_centres.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "resources/shell/repairs.h"

#include <algorithm>

namespace {

using Repairing = RepairOutcome (*)(const RepairProgress&);

// At least 1, so that the progress box is not given a total of 0 for an empty archive or a
// negative one.
int record_count(FourCharCode archive) { return std::max(1, db::count(archive).value()); }

/// Runs the repair inside its progress box, then says how many records another workstation held.
void run_repair(FourCharCode text, FourCharCode archive, Repairing repair) {
    // Declared outside the block because the message below needs it after the progress box has
    // been destroyed at the block's end.
    RepairOutcome outcome;
    {
        ProgressBox progress(program_text(text), record_count(archive));
        outcome = repair([&](int read) { progress.step(read); });
    }
    // Only locked records are told here: the repairs report failed writes and a broken walk
    // themselves, as they happen.
    if (outcome.locked > 0)
        (void)show_message_box(TXFormat(program_text("RPLK"_cc), outcome.locked), 1, ButtonSet::Continue);
}

/// The repairs work on the open company's records: with none open they say so.
CommandProc with_database(void (*command)()) {
    // The function pointer is captured by value, so the returned command does not depend on this
    // call's parameter.
    return [command](FourCharCode) {
        if (!is_database_open()) {
            (void)show_message_by_code(msg::repair_needs_database);
            return;
        }
        command();
    };
}

void report_failure(ErrorCode failure, FourCharCode tag) {
    if (failure.failed())
        report_error(failure, tag);
}

} // namespace

// The status is read afresh before one flag is changed, because the whole of it is written back. A
// failed read returns before the write, and the menu is refreshed only after a successful one.
ErrorCode force_fiscal_year_mode(bool two_years) {
    SystemStatus& status = session().status;
    TRY(QRMUpdate_Local_Systatus(status));
    StatusFlags flags = status.flags.get();
    flags = two_years ? flags | StatusFlags::TwoYearsOpen : flags & ~StatusFlags::TwoYearsOpen;
    status.flags = flags;
    TRY(QRMWrite_Systatus(status));
    // The menu changes the year only while two are open.
    refresh_menu_texts();
    return ok;
}

// Returns silently when the exchange jobs are off or no database is open. It makes that test
// itself, so its command is registered without with_database, which would show a message.
void mark_backup_done() {
    if (!exchange_jobs_enabled() || !is_database_open())
        return;
    CommonData& common = session().common;
    if (const ErrorCode read = QRMUpdate_Local_CmmnData(common); read.failed())
        return report_error(read, "QVKP"_cc);
    common.last_backup = DTToday();
    report_failure(QRMWrite_CmmnData(common), "QVKP"_cc);
}

void register_repairs(ProgramRegistry& registry) {
    // The registering calls below take no registry, so this object is made before them and lives
    // until the function returns.
    const UseProgramRegistry filling(registry);
    register_help_commands();
    register_command("QVKP"_cc, [](FourCharCode) { mark_backup_done(); });
    register_command("DOPP"_cc, with_database([] { report_failure(force_fiscal_year_mode(true), "DOPP"_cc); }));
    register_command("SING"_cc, with_database([] { report_failure(force_fiscal_year_mode(false), "SING"_cc); }));
    register_command(
        "AZDM"_cc, with_database([] { run_repair("AZDP"_cc, DBMVRecord::archive_code, clean_movement_destinations); }));
    register_command("AZTC"_cc, with_database([] {
                         run_repair("AZDP"_cc, DBMVRecord::archive_code, clean_movement_consignment_types);
                     }));
    // The archive counted is that of the masters, not of the rows changed, since repair_rows
    // reports progress once for each master. The same holds for RPBE.
    register_command("AZMM"_cc,
                     with_database([] { run_repair("AZMP"_cc, DBMCRecord::archive_code, clean_cost_centre_assets); }));
    register_command("RPBE"_cc,
                     with_database([] { run_repair("RPBP"_cc, DBDFRecord::archive_code, recalc_commissions); }));
    // Needs no run_repair: the check shows its progress and errors through its own print.
    register_command("VMCF"_cc, with_database(verify_cost_centre_movements));
}
