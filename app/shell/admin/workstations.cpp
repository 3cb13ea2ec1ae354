// The window of the workstations connected to the database: who they are, and the requests to close that go to one
// or to all of them.
#include "app/archives/layout_windows.h"
#include "app/shell/admin/admin.h"
#include "app/shell/connection.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/client_records.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/runtime/text_format.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/window_events.h"
#include "resources/shell/admin.h"

#include <optional>
#include <utility>

namespace {

namespace button {
constexpr int refresh = 1;
constexpr int ask_one = 2;
constexpr int ask_all = 3;
} // namespace button

/// The control list of the pop-up of what follows the automatic removal: its first block dims it.
constexpr int removal_controls = 10080;
// The minutes that the delay form starts with, and those used when the form has no record to read.
constexpr int default_minutes = 5;
// Sixty seconds of ten tenths each: a delay of 5 minutes is passed on as 5 * 600 = 3000.
constexpr int tenths_per_minute = 600;
// Applied before the conversion to UTF-8, so the cut cannot fall inside a multi-byte character.
constexpr std::size_t longest_message = 192;

// A state without a letter of its own, such as 4 or 5, shows as '@', so an unexpected value stays
// visible in the row.
char state_character(std::uint16_t state) {
    switch (state) {
        case 0: return ' ';
        case 1: return 'A';
        case 2: return 'D';
        case 3: return 'F';
        case 6: return 'S';
        default: return '@';
    }
}

} // namespace

/// A later rule wins: a client that is not flagged 8 is a question mark whatever else it is.
char workstation_flag_character(std::uint32_t flags) {
    // Flags 8 alone leave the blank, 10 (8 + 2) gives '%', 11 (8 + 2 + 1) gives '!', and 3 ends as
    // '?' because 8 is missing.
    char shown = ' ';
    if (flags & 2)
        shown = '%';
    if (flags & 1)
        shown = '!';
    if (!(flags & 8))
        shown = '?';
    return shown;
}

// The widths here must agree with those of the header in draw_workstation_row, or the titles no
// longer stand over their columns. The name is cut and padded to 20 characters, so a long one
// cannot push the later columns aside.
std::string workstation_row_text(const ClientSessionRecord& client) {
    return TXFormat("%c%c%3d  %-20.20s  %6ld  %+T  %+D  %+T  %+D   %8.8lx  %6ld",
                    state_character(to_underlying(client.state.get())),
                    workstation_flag_character(to_underlying(client.flags.get())), client.client_id.get(),
                    std::string(terminated_text(client.name)), client.request_count.get(), client.active_at.get(),
                    client.active_on, client.connected_at.get(), client.connected_on, client.address.get(),
                    client.port.get());
}

namespace {

// Gives the list its text on request, one call for the header and one for each row. Nothing is
// cached: each row is read from the database by its position as it is drawn.
ListAnswer draw_workstation_row(ListCall& call) {
    if (call.selector == ListSelector::Header) {
        // The two leading blanks stand over the state and flag characters, which have no title.
        call.text = TXFormat("  %3s  %-20s  %6s  %-8s  %-8s  %-8s  %-8s   %-8s  %6s", "ID", "Nome", "NrReq", "Ora UA",
                             "Data UA", "Ora <-", "Data <-", "Indirizzo", "Porta");
        return ListAnswer::DrawText;
    }
    // Rows count from 1; a row outside the list, or another selector, leaves the text as it came.
    if (call.selector != ListSelector::Row || call.row < 1 || call.row > call.list.row_count)
        return ListAnswer::DrawText;
    // The list may have changed since it was counted: a client that is gone draws an empty row.
    ClientSessionRecord client{};
    if (QRMClientDataFromNum(client, call.row, ClientLookup::ByPosition).succeeded())
        call.text = workstation_row_text(client);
    return ListAnswer::DrawText;
}

// The selection is a row number, so it is dropped only when it lies past the new end: with row 5
// selected, a count of 4 clears it and a count of 5 keeps it. Callers that depend on the selection
// run enable_buttons afterwards.
void reload_workstations_list(DialogObject& dialog) {
    auto& data = dialog.data<WorkstationsData>();
    data.list.row_count = QRMClientNum();
    if (data.list.selected_row > data.list.row_count)
        data.list.selected_row = 0;
    Item list(dialog, "LIST"_cc);
    list.set(data.list.row_count);
    list.redraw();
}

// Shows or hides together the items that belong to a pending removal, among them the one that
// cancels it.
void refresh_workstations_window(DialogObject& dialog, bool visible) {
    for (const FourCharCode item : {"TMLF"_cc, "DTIM"_cc, "stop"_cc})
        Item(dialog, item).show(visible);
}

bool removal_flag(const WorkstationsData& data) { return data.clo2.get() != 0; }

// Block 2 of the control list applies while the flag is set, block 1 while it is not. To be run
// again whenever CLO2 changes.
void apply_removal_controls(DialogObject& dialog) {
    WMApplyControlList(dialog, removal_controls, removal_flag(dialog.data<WorkstationsData>()) ? 2 : 1);
}

// A user name that begins with '*' is enough by itself; other users need the right to run CLPD.
// The test for an empty name must come first, as front() of an empty view is undefined.
bool may_close_workstations() {
    const std::string_view name = session().user.name.view();
    return (!name.empty() && name.front() == '*') || get_command_right("CLPD"_cc, Right::Run) != 0;
}

// Lives with the dialog. An empty `buttons` equals no mask, so the first enable_buttons sets the
// items whatever their state.
struct WorkstationsWindowState {
    Ticks last_count = 0; ///< when the list was last compared with the database's, which is not asked at every step
    std::optional<std::uint32_t> buttons; ///< those enabled, with "Inizia Log" as bit 31
};

// Runs at every idle step as well as after events, so it touches the items only when the wanted
// set differs from the last one applied.
void enable_buttons(DialogObject& dialog) {
    const auto& data = dialog.data<WorkstationsData>();
    const bool allowed = may_close_workstations();
    const bool selected = data.list.selected_row > 0;
    // Refreshing is open to everyone. Asking all needs the right to close; asking one needs that
    // right and a selected row.
    const std::uint32_t mask = !allowed ? mask_of(button::refresh)
                               : selected
                                   ? mask_of(button::refresh) | mask_of(button::ask_one) | mask_of(button::ask_all)
                                   : mask_of(button::refresh) | mask_of(button::ask_all);
    const bool log = allowed && selected;
    // The log button is a separate item; bit 31 joins it to the mask so that one comparison covers
    // both.
    const std::uint32_t wanted = mask | (log ? 1u << 31 : 0u);
    std::optional<std::uint32_t>& shown = dialog.state<WorkstationsWindowState>().buttons;
    if (shown == wanted)
        return;
    shown = wanted;
    Item(dialog, "butt"_cc).enable_only(mask);
    Item(dialog, "xbut"_cc).enable(log);
}

int delay_minutes(DialogObject& dialog) {
    const auto* form = WMGetFormRecord<WorkstationsDelayForm>(dialog, "FM01"_cc);
    return form ? form->minu.get() : default_minutes;
}

std::string close_request_text() {
    std::string text = program_text("SKOL"_cc);
    return text.substr(0, longest_message);
}

// Acts on the row selected now. With `at_once` the client is removed without a message; otherwise
// it only receives the request to close.
void ask_selected_to_close(DialogObject& dialog, bool at_once) {
    ClientSessionRecord client{};
    const int row = dialog.data<WorkstationsData>().list.selected_row;
    // The client is read again by position, as it may have left since the row was drawn; in that
    // case nothing is sent.
    if (row <= 0 || QRMClientDataFromNum(client, row, ClientLookup::ByPosition).failed())
        return;
    // Only the low 16 bits identify the client in the calls below: 0x00010005 becomes 5.
    const int id = client.client_id.get() & 0xFFFF;
    if (at_once) {
        if (const ErrorCode removed = QRMRemoveClient(id); removed.failed())
            report_error(removed, "RMCL"_cc);
        reload_workstations_list(dialog);
        return;
    }
    if (const ErrorCode sent = QRMSendMessage(to_utf8(close_request_text()), id); sent.failed())
        report_error(sent, "SKOL"_cc);
}

// With `at_once` all clients are removed immediately. Otherwise they are sent a request, and with
// the removal flag set a delayed disconnection is started first, whose minutes are added to the
// text.
void ask_all_to_close(DialogObject& dialog, bool at_once) {
    if (at_once) {
        if (const ErrorCode removed = QRMRemoveClient(all_clients); removed.failed())
            report_error(removed, "RMCL"_cc);
        reload_workstations_list(dialog);
        return;
    }
    std::string text = close_request_text();
    const auto& data = dialog.data<WorkstationsData>();
    if (removal_flag(data)) {
        const int minutes = delay_minutes(dialog);
        request_delayed_disconnect(minutes * tenths_per_minute);
        // The choice in `acti` is raised to at least 1 before it becomes a kind of exit.
        request_exit_when_alone(static_cast<PendingExit>(std::max<int>(data.acti, 1)));
        refresh_workstations_window(dialog, true);
        text += ' ' + TXFormat(program_text("SKAU"_cc), minutes);
    }
    // The added sentence can take the text past the limit again: 180 characters, a blank and 30
    // more make 211, cut to 192.
    if (const ErrorCode sent = QRMSendMessage(to_utf8(text.substr(0, longest_message)), all_clients); sent.failed())
        report_error(sent, "SKOL"_cc);
}

void layout_window(DialogObject& dialog) {
    // Cleared before the count is taken, so a change reported after this point is still picked up
    // by on_idle.
    shell_state().workstations_changed = false;
    auto& data = dialog.data<WorkstationsData>();
    data.list.row_count = QRMClientNum();
    data.list.selected_row = 0;
    data.acti = 1;
    data.clo2 = 0;
    WMSetListRowProc(dialog, "LIST"_cc, draw_workstation_row);
    // The button of the client library's log is there only when its flags ask for the log.
    constexpr int log_flag = 8;
    if (program_prefs().client_flags.get() & log_flag)
        Item(dialog, "xbut"_cc).show();
}

// Runs once the items exist: it fills the delay form, then brings the dimmed, hidden and enabled
// items into line with the data set by layout_window.
void after_creation(DialogObject& dialog) {
    // This program does not exchange data between sites, so neither refusing derived workstations nor removing them
    // by itself is offered.
    Item(dialog, "CLO1"_cc).disable();
    Item(dialog, "CLO2"_cc).disable();
    if (auto* form = WMGetFormRecord<WorkstationsDelayForm>(dialog, "FM01"_cc))
        form->minu = static_cast<std::int16_t>(default_minutes);
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, 0);
    (void)WMSetFocusItem(dialog, "FM01"_cc);
    apply_removal_controls(dialog);
    // A removal requested before this window was opened may still be running, so its items have to
    // appear at once.
    refresh_workstations_window(dialog, delayed_disconnect_pending());
    enable_buttons(dialog);
}

constexpr Ticks count_interval = ticks_per_second;

// Keeps the window in step with the database: the count is compared once a second, while a
// reported change is taken up at the next step.
void on_idle(DialogObject& dialog) {
    WorkstationsWindowState& state = dialog.state<WorkstationsWindowState>();
    const Ticks now = SHTickCount();
    // A last count of 0 means that none was taken yet, so the first step compares without waiting.
    if (state.last_count == 0 || tick_reached(now, state.last_count + count_interval)) {
        state.last_count = now;
        if (dialog.data<WorkstationsData>().list.row_count != QRMClientNum())
            reload_workstations_list(dialog);
    }
    // The database says so when one workstation has taken another's place, which the count does not show.
    if (std::exchange(shell_state().workstations_changed, false))
        reload_workstations_list(dialog);
    // After the reloads, since these may have dropped the selection that the buttons depend on.
    enable_buttons(dialog);
    // The removal can end without the stop button, and no event here tells of it.
    if (!delayed_disconnect_pending())
        refresh_workstations_window(dialog, false);
}

ErrorCode workstations_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    switch (event.operation) {
        case WLayout: layout_window(dialog); return ok;
        case WSet: after_creation(dialog); return ok;
        case WIdle: on_idle(dialog); return ok;
        default: break;
    }
    // Escape and Control+W both ask for the window to close.
    if (event.operation == WKey) {
        const std::int32_t key = event.b.integer();
        if (key_character(key) == '\x1b' || (key_character(key) == 'w' && has(key_modifiers(key), Modifiers::Control)))
            dialog.request_close();
    }
    if (event.changed("LIST"_cc))
        enable_buttons(dialog);
    if (event.changed("CLO2"_cc))
        apply_removal_controls(dialog);
    // The delayed disconnection and the exit that waits for it were requested together, so both
    // are withdrawn.
    if (event.changed("stop"_cc)) {
        cancel_delayed_disconnect();
        request_exit_when_alone(PendingExit::None);
        refresh_workstations_window(dialog, false);
    }
    if (event.changed("butt"_cc) && WMGetSelection(dialog) <= 0) {
        // Control held during the click turns the request to close into an immediate removal, for
        // one client or for all.
        const bool at_once = has(WMGetModifiers(), ModifierKeys::Control);
        if (event.b == button::refresh)
            reload_workstations_list(dialog);
        else if (event.b == button::ask_one)
            ask_selected_to_close(dialog, at_once);
        else if (event.b == button::ask_all)
            ask_all_to_close(dialog, at_once);
        (void)WMSetFocusItem(dialog, "FM01"_cc);
        // Brings the buttons up to date at once, as a reload above may have cleared the selection.
        enable_buttons(dialog);
    }
    return ok;
}

constexpr int workstations_slot = 194;

} // namespace

void open_workstations_window() { (void)open_layout_window(members::workstations, windows::workstations); }

void add_workstations_procedure(ProcedureTable& procedures) {
    procedures.add_window_proc(workstations_slot, "workstations_window_proc", workstations_window_proc);
}
