#include "app/program.h"

#include "app/archives/archive_commands.h"
#include "app/archives/archive_decl.h"
#include "app/archives/column_chooser.h"
#include "app/archives/list_window.h"
#include "app/archives/program_helpers.h"
#include "app/archives/tables/tables.h"
#include "app/fiscal/fiscal.h"
#include "app/ledger/ledger.h"
#include "app/ledger/open_item_prints/open_item_prints.h"
#include "app/orders/orders.h"
#include "app/print/print_registration.h"
#include "app/print/selection_conditions.h"
#include "app/procedures.h"
#include "app/sales/sales.h"
#include "app/shell/admin/admin.h"
#include "app/shell/backup/backup.h"
#include "app/shell/coded_fields.h"
#include "app/shell/company_config.h"
#include "app/shell/connection.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/error_box.h"
#include "app/shell/export_log.h"
#include "app/shell/field_checks.h"
#include "app/shell/import_export_form.h"
#include "app/shell/job_clock.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/popup_lists.h"
#include "app/shell/program_config.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/repairs/repairs.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "app/shell/session_steps.h"
#include "app/shell/shell_commands.h"
#include "app/shell/shell_state.h"
#include "app/shell/startup_window.h"
#include "app/shell/status_window.h"
#include "app/shell/upgrades/upgrades.h"
#include "app/shell/user_login.h"
#include "app/shell/window_positions.h"
#include "app/shell/wizard_window.h"
#include "app/textio/textio.h"
#include "app/warehouse/warehouse.h"
#include "database/location.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/international.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/program_state.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/toolbox.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/documents.h"
#include "framework/ui/windows/windows.h"
#include "resources/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

constexpr int first_menu_number = 100;
constexpr int client_library_mode = 4;
constexpr std::int32_t client_library_version = 0x17B00;
/// What the user is told when the database client library is of another version.
constexpr ErrorCode client_library_mismatch = -7057;
constexpr int drag_across_cursor = 700;
constexpr int drag_down_cursor = 701;

/// What the menus and the connection take from this workstation's options.
void apply_program_prefs() {
    const ProgramPrefs& prefs = program_prefs();
    ShellState& shell = shell_state();
    shell.modules = static_cast<std::uint16_t>(prefs.modules.get());
    shell.customer_edition = is_customer_edition(prefs);
    shell.edi_orders = (prefs.feature_flags.get() & feature::edi_orders) != 0;
}

/// What the workstation keeps besides its options and the lists' columns: where the windows were left.
void load_workstation_places() {
    ResFile file;
    if (const ErrorCode opened = open_prefs_file(file); opened.failed()) {
        report_error(opened, "PRFS"_cc);
        return;
    }
    if (const ErrorCode loaded = load_window_positions(file); loaded.failed())
        report_error(loaded, "PRCT"_cc);
    (void)RFCloseFile(file);
}

/// At quit, once every window has closed and said where it was.
void save_workstation_places() {
    ResFile file;
    if (const ErrorCode opened = open_prefs_file(file); opened.failed()) {
        report_error(opened, "PRFS"_cc);
        return;
    }
    if (const ErrorCode saved = save_window_positions(file); saved.failed())
        report_error(saved, "PRCT"_cc);
    if (const ErrorCode closed = RFCloseFile(file); closed.failed())
        report_error(closed, "PRFS"_cc);
}

/// The modules that the new-company wizard has chosen become this workstation's, and its menus show them.
ErrorCode keep_wizard_modules(std::uint32_t modules) {
    program_prefs().modules = static_cast<std::int16_t>(modules);
    const ErrorCode saved = save_program_prefs();
    apply_program_prefs();
    refresh_menus();
    return saved;
}

/// The company that the wizard has added: the session reads the companies again, and works on the new one.
ErrorCode switch_to_added_company(int company) {
    TRY(QRMUpdate_Local_CmmnData(session().common));
    // A refusal has been shown to the user, or a window has kept the company as it was.
    (void)switch_company(company);
    update_main_status_window();
    return ok;
}

/// The cursors that the borders of lists and windows show while they are dragged.
void load_drag_cursors() {
    ShellState& shell = shell_state();
    for (const auto& [number, slot] :
         {std::pair{drag_across_cursor, &shell.drag_across}, std::pair{drag_down_cursor, &shell.drag_down}})
        if (const ErrorCode added = GXAddCursorResource(number); added.succeeded())
            *slot = Cursor{added.value()};
}

/// What the start leaves to the subsystems: the export's log and the settings of the exchange between sites.
void start_later_parts() {
    if ((program_prefs().feature_flags.get() & feature::unattended_export) != 0)
        open_export_log();
    if (const ErrorCode read = run_session_step(SessionStep::ExchangeSettings); read.failed())
        report_error_some(read);
    load_drag_cursors();
}

/// `--dump-scadenzario`: once the user has logged in, the customers' schedule is written to its file and the program
/// ends, with 0 when it was written and 1, and the reason on the error output, when not.
constexpr std::string_view dump_schedule_option = "--dump-scadenzario";

/// Whether the schedule was written already.
struct ScheduleDumped {
    bool done = false;
};

ErrorCode dump_schedule_and_quit() {
    // The print lets events through, and with them the idle time that called it.
    if (std::exchange(program_state().part<ScheduleDumped>().done, true))
        return ok;
    const ErrorCode dumped = dump_due_schedule();
    if (dumped.failed())
        std::fprintf(stderr, "%s\n", to_utf8(message_text(dumped)).c_str());
    SHExitProcess(dumped.failed() ? 1 : 0);
}

ErrorCode initialise(ShellGlobals& shell) {
    register_program_resources();
    WMInitWindowList();
    GXInitToolbox(ToolboxParts::All);
    WMInitItemKinds();
    FMInit(field_form_application, field_form_expression_hook);
    register_field_checks();
    register_coded_fields();
    TRY(SHTimersStart());
    SHRegistryInit(program_procedures());
    TRY(SHLoadMembers(program_members));
    // Without its dictionary the program has no texts to speak with: the user is told why it ends, in words of its own.
    install_error_box();
    if (const ErrorCode opened = open_data_dictionary(); opened.failed())
        report_error(opened, "LPDC"_cc, "Il dizionario dati del programma manca o non si apre.", Severity::Fatal);
    // Forms cannot show their coded fields without it.
    if (load_common_pool(data_dictionary().file).failed())
        SHExitProcess(-1);
    hold_input_during_transactions();
    SHMemberSend(root_member, MemberMessage::Start);

    // Failures have been reported; the program goes on with the defaults.
    (void)load_program_prefs();
    if (const ErrorCode loaded = load_list_layouts(); loaded.failed())
        report_error(loaded, "SHIX"_cc);
    apply_program_prefs();
    load_workstation_places();
    register_print_engine();

    // A library of another version is told about, and the program tries to work with it all the same.
    if ((QRMClientGetLibVersion() & ~0xFF) != client_library_version)
        report_error(client_library_mismatch, "CLIV"_cc);
    if (const ErrorCode started = QRMClientInit(client_library_callback); started.failed())
        report_error(started, "CLIN"_cc);
    hand_client_conf();
    if (const ErrorCode started = QRMClientStart(client_library_mode, shell_state().product_code, 0); started.failed())
        report_error(started, "CLST"_cc);
    // Until a company says otherwise, amounts have two decimals.
    (void)TXIntlSet("pcl1"_cc, 2);

    shell.menu_bar = MNNewMenuBar(first_menu_number);
    ProgramRegistry& registry = program_registry();
    register_shell_commands(registry);
    register_repairs(registry);
    register_backup_commands(registry);
    register_admin(registry);
    register_program_config(registry);
    register_config_commands(registry);
    register_import_export_form(registry);
    register_upgrades(registry);
    register_tables(registry);
    register_ledger(registry);
    register_fiscal(registry);
    register_warehouse(registry);
    register_sales(registry);
    register_orders(registry);
    register_textio(registry);
    if (const ErrorCode placed = connect_declared_members(); placed.failed())
        report_error(placed, "MEMB"_cc);
    register_archive_commands(registry);
    register_session_step(SessionStep::IdleJob, [] {
        run_go_to_record_request();
        return ok;
    });
    if (std::ranges::find(shell.command_line, dump_schedule_option) != shell.command_line.end())
        register_session_step(SessionStep::IdleJob, dump_schedule_and_quit);
    start_later_parts();
    set_wizard_services({.keep_modules = keep_wizard_modules,
                         .open_database =
                             [](const db::Location& location) {
                                 open_database(location.address);
                                 return ok;
                             },
                         .switch_to_company = switch_to_added_company});
    refresh_menus();
    set_menu_state(MenuState::Closed);
    // What the program offers is settled before anyone logs in.
    registry.freeze();
    return ok;
}

/// The database named on the command line, opened at start, with its path from the folder that it was named in.
struct StartFile {
    std::optional<std::filesystem::path> path;
};

std::optional<std::filesystem::path>& start_file() { return program_state().part<StartFile>().path; }

void connect_at_start(ShellGlobals& shell) {
    show_splash_window(SplashMode::StartUp);
    open_main_status_window();
    bring_splash_to_top();
    wait_ticks(splash_wait_ticks);
    std::optional<std::string> path;
    // Options such as --dump-scadenzario may stand before the database.
    const auto named =
        std::ranges::find_if(shell.command_line, [](const std::string& word) { return !word.starts_with('-'); });
    if (named != shell.command_line.end()) {
        path = *named;
        std::error_code failed;
        if (std::filesystem::path absolute = std::filesystem::absolute(*path, failed); !failed)
            start_file() = std::move(absolute);
    }
    close_splash_window();
    start_server_polling();
    sel_init_queries();
    start_job_clock();
    open_database(path);
}

bool has_database_extension(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return std::ranges::equal(extension, db::database_extension, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

/// Whether two paths lead to the same file, however each spells it.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code failed;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, failed);
    if (failed)
        return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, failed);
    return !failed && first == second;
}

/// A database handed to the running program, as a document, is opened in place of the one open now.
void open_documents() {
    const DocumentList documents = SHTakeDocumentList();
    const DocumentEntry* first = SHDocListEntry(documents, 1);
    if (!first)
        return;
    std::string path;
    if (native_path(first->spec, path).failed() || !has_database_extension(path))
        return;
    // The database named on the command line has been opened at start already.
    if (start_file() && same_file(path, *start_file()))
        return;
    open_database(path);
}

/// Menu commands chosen while a transaction was open, in the order chosen. They run once it has ended, so that
/// nobody's work joins a procedure and is rolled back with it.
struct HeldCommands {
    std::vector<int> commands;
};

std::vector<int>& held_commands() { return program_state().part<HeldCommands>().commands; }

void run_held_commands(ShellGlobals& shell) {
    // A command may itself open a transaction and pump events; what is chosen meanwhile waits again.
    while (!held_commands().empty() && !db::is_in_transaction()) {
        const int command = held_commands().front();
        held_commands().erase(held_commands().begin());
        MNDoMenuCommand(*shell.menu_bar, command);
    }
}

int quit(ShellGlobals&) {
    // What was chosen during a procedure is not carried out at the end of the program.
    held_commands().clear();
    if (close_database_with_windows() != 0)
        return 0;
    if (const ErrorCode saved = save_list_layouts(); saved.failed())
        report_error(saved, "SHIX"_cc);
    stop_server_polling();
    sel_free_queries();
    QRMClientEnd();
    release_print_engine();
    save_workstation_places();
    close_export_log();
    SHTimersStop();
    free_common_pool();
    close_data_dictionary();
    GXExitToolbox(ToolboxParts::All);
    return 1;
}

} // namespace

int moxal_main_proc(MainSelector selector, ShellGlobals& shell) {
    switch (selector) {
        case MainSelector::Name: shell.application_name = "moxal"; break;
        case MainSelector::Initialise: return initialise(shell).succeeded();
        case MainSelector::MenuCommand:
            if (db::is_in_transaction())
                held_commands().push_back(shell.menu_command);
            else
                MNDoMenuCommand(*shell.menu_bar, shell.menu_command);
            break;
        case MainSelector::Idle:
            if (db::is_in_transaction())
                break;
            run_held_commands(shell);
            run_idle_jobs();
            break;
        case MainSelector::Connect: connect_at_start(shell); break;
        case MainSelector::OpenDocuments: open_documents(); break;
        case MainSelector::Quit: return quit(shell);
        default: break;
    }
    return 1;
}
