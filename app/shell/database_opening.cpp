/*
 * Finds the server that holds the database, makes it the current one, logs in, and later ends the
 * session. open_database runs the chain: choose_database settles on a server,
 * login_and_open_session follows only if that succeeded, and the connected flag of the shell state
 * is set last. The sources are tried in a fixed order: a path given by the caller, the address in
 * the preferences, the servers found on the network, the address file. Steps report through
 * ErrorCode, where user_cancelled means that the user needs no further message. When several
 * servers answer, a modal window shares a ServerChoice with the code that waits for it.
 */
#include "app/shell/database_opening.h"

#include "app/archives/layout_windows.h"
#include "app/shell/connection.h"
#include "app/shell/dictionary.h"
#include "app/shell/menus.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/progress.h"
#include "app/shell/session.h"
#include "app/shell/shell_state.h"
#include "app/shell/wizard.h"
#include "app/shell/wizard_window.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/shell/servers.h"
#include "resources/shell/shell.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

/// The server named by the address file beside the program, for a network without a list of databases.
std::optional<ServerEntry> server_from_address_file() {
    FileSpec spec = program_folder();
    spec.set_name("HostPP");
    ByteVector content;
    // The first four bytes are the address, in the order in which the entry keeps them; anything
    // after them is ignored. A missing or shorter file counts as no server.
    if (FAReadWholeFile(content, spec).failed() || content.size() < 4)
        return std::nullopt;
    ServerEntry entry{};
    entry.transport = ServerEntry::tcp;
    for (std::size_t i = 0; i < 4; ++i)
        entry.address[i] = static_cast<std::uint8_t>(content[i]);
    entry.service_port = 1134;
    entry.second_port = 1133;
    // The file names no product, so the entry takes this program's own code and passes the product
    // check in choose_database.
    entry.product_code = static_cast<std::uint16_t>(shell_state().product_code);
    return entry;
}

/// The servers that the chooser offers, and the one chosen, which run_server_chooser hands to its window.
struct ServerChoice {
    std::vector<ServerEntry> servers;
    // Starts at -1, which means undecided: run_chooser_window waits until it is 0 or more.
    int chosen = -1; ///< from 1; 0 when cancelled
};

// The channel carries the choice from run_server_chooser to a window that is opened by number and
// so takes no arguments of its own.
DialogHandOver<std::shared_ptr<ServerChoice>>& hand_over() {
    static DialogHandOver<std::shared_ptr<ServerChoice>> channel;
    return channel;
}

// The window's own state. It shares ownership of the choice, so the list of servers lasts as long
// as either the window or the caller needs it.
struct ChooserWindow {
    std::shared_ptr<ServerChoice> choice;
};

// The first event that finds a choice in the channel moves it into the window's state; later
// events use the one stored there. Null when the window was opened without a choice, and the
// procedure then ignores the event.
ServerChoice* choice_of(DialogObject& dialog) {
    ChooserWindow& window = dialog.state<ChooserWindow>();
    if (std::optional<std::shared_ptr<ServerChoice>> handed = hand_over().take())
        window.choice = std::move(*handed);
    return window.choice.get();
}

// The row procedure holds only a weak pointer, so it does not keep the choice alive. Once the
// choice is gone, rows are drawn without text.
ListRowProc server_rows(std::weak_ptr<const ServerChoice> shown) {
    return [shown = std::move(shown)](ListCall& call) {
        if (call.selector == ListSelector::Header) {
            call.text = "Archivio";
            return ListAnswer::DrawText;
        }
        const std::shared_ptr<const ServerChoice> choice = shown.lock();
        // Rows count from 1 and the vector from 0: row 1 shows servers[0], and with three servers
        // row 4 is turned away here.
        if (!choice || call.row < 1 || call.row > static_cast<int>(choice->servers.size()))
            return ListAnswer::DrawText;
        const ServerEntry& server = choice->servers[call.row - 1];
        if (call.selector == ListSelector::Row) {
            const std::string_view description = terminated_text(server.description);
            call.text = std::string(terminated_text(server.name)) +
                        (description.empty() ? "" : " - " + std::string(description));
        }
        return ListAnswer::DrawText;
    };
}

// Button numbers within the "butt" group.
constexpr int cancel_button = 1;
constexpr int choose_button = 2;

ErrorCode server_chooser_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ServerChoice* choice = choice_of(dialog);
    if (!choice)
        return ok;
    auto& data = dialog.data<HostData>();
    if (event.operation == WLayout) {
        data.list.row_count = static_cast<std::int32_t>(choice->servers.size());
        // The first server is selected from the start, so the choose button works without a click
        // in the list.
        data.list.selected_row = 1;
        WMSetListRowProc(dialog, "LIST"_cc, server_rows(dialog.state<ChooserWindow>().choice));
    }
    // The choose button and a list change with a non-zero event.a both count as choosing. With no
    // row selected neither has an effect: chosen stays -1 and the window stays open.
    const bool chosen = event.pressed("butt"_cc, choose_button) || (event.changed("LIST"_cc) && event.a);
    if (chosen && data.list.selected_row >= 1)
        choice->chosen = data.list.selected_row;
    if (event.pressed("butt"_cc, cancel_button))
        choice->chosen = 0;
    // Both a row number and the 0 of a cancel end the dialog; only -1 keeps it going.
    if (choice->chosen >= 0)
        WMSetDialogResult(dialog, choice->chosen);
    return ok;
}

/// Opens the chooser on the choice and waits until the user has chosen, or closed it; false when it did not open.
bool run_chooser_window(const ServerChoice& choice) {
    // The menus stay disabled until this function returns, by whichever path.
    MenusDisabled menus;
    if (SHMemberSend(members::host, MemberMessage::Open, OpenFlags::ByNumber, windows::host) < 0)
        return false;
    DialogObject* dialog = SHMemberDialog(members::host);
    if (!dialog)
        return false;
    // The user may close the window inside the event loop. This reference keeps the object alive,
    // so that its closed flag can still be read by the loop.
    const std::shared_ptr<DialogObject> kept = dialog->shared_from_this();
    SHDispatchUntil([&] { return choice.chosen >= 0 || kept->closed; });
    WMCloseDialog(*kept);
    return true;
}

ErrorCode run_server_chooser(std::vector<ServerEntry> servers, ServerEntry& entry) {
    const auto choice = std::make_shared<ServerChoice>(ServerChoice{std::move(servers)});
    (void)hand_over().hand(choice, [&] { return run_chooser_window(*choice); });
    // Covers the 0 of the cancel button and the -1 that remains when the window was closed, or
    // never opened, without a choice.
    if (choice->chosen <= 0)
        return user_cancelled;
    entry = choice->servers[choice->chosen - 1];
    return ok;
}

/// The server that the preferences fix, when they fix one: the address is kept as a number whose high byte is the
/// first of the four, and with no fixed port the server listens on the usual one.
std::optional<ServerEntry> fixed_server_entry() {
    const ProgramPrefs& prefs = program_prefs();
    const std::uint32_t address = prefs.fixed_server_address.get();
    // Zero stands for no fixed server, and the search then goes ahead.
    if (address == 0)
        return std::nullopt;
    constexpr std::uint32_t usual_port = 1133;
    const std::uint32_t port = prefs.fixed_server_port.get();
    ServerEntry entry{};
    entry.transport = ServerEntry::tcp;
    // The shift falls from 24 to 0 in steps of 8, so 0x01020304 gives the bytes 1, 2, 3, 4.
    for (std::size_t i = 0; i < entry.address.size(); ++i)
        entry.address[i] = static_cast<std::uint8_t>(address >> (8 * (entry.address.size() - 1 - i)));
    entry.service_port = port != 0 ? port + 1 : usual_port;
    entry.product_code = static_cast<std::uint16_t>(shell_state().product_code);
    return entry;
}

/// The databases that the workstation can reach, while a box tells the user that they are being looked for.
ErrorCode list_servers(std::vector<ServerEntry>& servers) {
    constexpr int search_steps = 18;
    // The vector is sized before the call because its length is the room that the search has for
    // its results. A preference of 0 or less still leaves room for one.
    servers.assign(static_cast<std::size_t>(std::max<int>(program_prefs().largest_server_count.get(), 1)), {});
    const ProgressBox box(program_text("SRVR"_cc), search_steps);
    const int count = TRY_VALUE(QRMGetServerList(servers));
    // Drops the blank entries that the search did not fill, so that the chooser lists only real
    // servers.
    servers.resize(static_cast<std::size_t>(count));
    return count;
}

// A fixed server skips the search altogether, and a single server found is taken without asking.
// The address file is read only when the search finds nothing.
ErrorCode choose_server(ServerEntry& entry) {
    if (const std::optional<ServerEntry> fixed = fixed_server_entry()) {
        entry = *fixed;
        return ok;
    }
    std::vector<ServerEntry> servers;
    const int count = TRY_VALUE(list_servers(servers));
    if (count == 1) {
        entry = servers.front();
        return ok;
    }
    if (count > 1)
        return run_server_chooser(std::move(servers), entry);
    SHBeep();
    if (const std::optional<ServerEntry> fixed = server_from_address_file()) {
        entry = *fixed;
        return ok;
    }
    return no_database_found;
}

/// With no database anywhere, the new-company wizard makes one, unless it has been told not to come back; the wizard
/// opens the database itself once it has made it.
ErrorCode offer_first_database() {
    if (opens_wizard_at_start(program_folder()))
        open_setup_wizard();
    else
        (void)show_message_by_code(msg::no_database_found);
    // Both branches have dealt with the user already. This code stops open_database from trying a
    // login and from showing a second message.
    return user_cancelled;
}

// A path goes straight to set_server_file, without the search or the product check.
ErrorCode choose_database(const std::optional<std::string>& path) {
    if (path)
        return set_server_file(*path);
    ServerEntry entry{};
    const ErrorCode chosen = choose_server(entry);
    // Must come before TRY, which would hand the code back to open_database to be reported as an
    // error instead of leading to the wizard.
    if (chosen == no_database_found)
        return offer_first_database();
    TRY(chosen);
    // A server found on the network may belong to another program. It is refused here, before it
    // becomes the current server and before a login.
    if (entry.product_code != shell_state().product_code) {
        (void)show_message_by_code(msg::database_of_another_program);
        return user_cancelled;
    }
    return QRMSetServer(entry);
}

} // namespace

bool is_database_open() { return shell_state().connected; }

void open_database(std::optional<std::string> path) {
    // If a window refuses to close, or the session is still connected afterwards, the open
    // database stays and no new one is looked for.
    if (shell_state().connected && (close_database_with_windows() != 0 || shell_state().connected))
        return;
    ErrorCode result = choose_database(path);
    if (result.succeeded())
        result = login_and_open_session();
    if (result.succeeded()) {
        // An old request to disconnect is dropped before the session counts as open; otherwise it
        // could end the new session.
        clear_disconnect_request();
        shell_state().connected = true;
        set_menu_state(MenuState::Open);
        return;
    }
    // A cancel, and the failures that have been shown already, say nothing more.
    if (result != user_cancelled)
        report_error(result, "LOUD"_cc);
}

// Does nothing when no database is open, so it may be called at any time. The connected flag falls
// only after the logout, so code that runs during the logout still sees a connected session.
int close_database(bool server_closed) {
    ShellState& shell = shell_state();
    if (shell.connected) {
        set_menu_state(MenuState::Closed);
        logout_session(server_closed);
        shell.connected = false;
    }
    return shell.connected ? -1 : 0;
}

int close_database_with_windows() {
    // A non-zero answer returns before close_database, so the session and the menus are left as
    // they were.
    if (const std::int32_t refused = SHMemberSendToChildren(main_member, MemberMessage::Close); refused != 0)
        return refused;
    return close_database();
}

// server_chooser_proc is local to its source file; this table is how the window system reaches it.
void add_database_opening_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(77, "server_chooser_proc", server_chooser_proc);
}
