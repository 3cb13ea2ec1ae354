// What a technician looks at inside a running workstation: a status file of the catalogue and of the request sizes,
// a small window of the memory and the focus, and a console with local commands and the database's.
#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/shell/admin/admin.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/files/atomic_file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/grow_buffer.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/shell/system.h"
#include "framework/ui/windows/window_events.h"
#include "framework/ui/windows/windows.h"
#include "resources/shell/admin.h"

#include <array>
#include <vector>

namespace {

// The sizes that bound what one request carries: its header, and the head and the row of the two records that come
// with the most rows.
constexpr int request_header_size = 226;
constexpr int fiscal_document_size = 1672;
constexpr int fiscal_document_row_size = 322;
constexpr int stock_movement_size = 146;
constexpr int stock_movement_row_size = 192;

// The rows of one kind that a request can carry after its header and the record's head. With a
// pool of 10000 bytes, a fiscal document leaves 10000 - 1672 - 226 = 8102 bytes, and 8102 / 322
// gives 25 whole rows. A pool too small for the head gives 0, not a negative count.
int rows_that_fit(int pool, int head, int row) {
    const int room = pool - head - request_header_size;
    return room > 0 ? room / row : 0;
}

} // namespace

// Builds the dump from the session's copy of the catalogue, without asking the database, so the
// counts are as old as that copy. Each entry gives its code, COMM when it is shared or AZIE when
// it is not, and its count padded to ten digits. The request sizes follow, worked out from the
// pool size in the preferences.
std::string db_status_text() {
    std::string text;
    for (const CatalogEntry& entry : session().catalogue)
        text += TXFormat("%R - %R %10.10d\n", entry.code.get(), entry.shared.get() != 0 ? "COMM"_cc : "AZIE"_cc,
                         entry.count.get());
    const int pool = static_cast<int>(program_prefs().request_pool_size.get());
    text += "=================================\n";
    text += TXFormat("QRMLocalRequest ---> %d bytes / Current PoolSize %d bytes\n", request_header_size, pool);
    text += TXFormat("Documenti Fiscali: testata %d riga %d (max righe %d)\n", fiscal_document_size,
                     fiscal_document_row_size, rows_that_fit(pool, fiscal_document_size, fiscal_document_row_size));
    text += TXFormat("Carico-Scarico: testata %d riga %d (max righe %d)\n", stock_movement_size,
                     stock_movement_row_size, rows_that_fit(pool, stock_movement_size, stock_movement_row_size));
    return text;
}

ErrorCode dump_db_status() {
    // The text is complete before the file is opened, so nothing but the writing itself happens
    // between open and commit.
    const std::string text = db_status_text();
    AtomicFile file;
    ErrorCode result = file.open(program_folder().with_name(session().company_name + "_status.txt"));
    // Each step runs only if the one before succeeded, so the result keeps the first failure, and
    // a text written in part is never committed.
    if (result.succeeded())
        result = FAWriteExact(file.file(), std::string_view(text));
    if (result.succeeded())
        result = file.commit();
    // Written under a temporary name and renamed: a dump that fails leaves the last one whole, and is told.
    if (result.failed())
        (void)show_message_by_code(msg::status_dump_not_written);
    return result;
}

// Beeps whether or not the dump was written; the returned code, and the message that
// dump_db_status shows on failure, tell the two apart.
ErrorCode magic_command() {
    const ErrorCode dumped = dump_db_status();
    SHBeep();
    return dumped;
}

// The debug window.

namespace {

constexpr Ticks debug_interval = 30;
constexpr int debug_update_button = 1;

// The focus and top windows are the pair last written by follow_focus. The shown flag is needed
// because None is also a real answer: without it, a first reading of None and None would look
// unchanged and the text would never be set.
struct DebugWindowState {
    IdleTaskId task = IdleTaskId::None;
    WindowId focus = WindowId::None;
    WindowId top = WindowId::None;
    bool shown = false;
};

// None is answered with an empty title before WMGetTitle is asked. Titles are cut to 31
// characters, which bounds the length of the focus line.
std::string window_title(WindowId window) {
    return window == WindowId::None ? std::string() : WMGetTitle(window).substr(0, 31);
}

/// The window that has the keyboard's input, and the frontmost of the program's windows.
std::pair<WindowId, WindowId> focus_windows() {
    const std::vector<WindowId> windows = WMGetWindows();
    return {WMGetActiveWindow(), windows.empty() ? WindowId::None : windows.front()};
}

} // namespace

std::string format_free_memory() { return TXFormat("Memoria disponibile: %d\n", SHGetMemoryStatus().available); }

// Reads the two windows afresh instead of taking them from the window's state, so it can be called
// at any time, even before the timer has run.
std::string format_focus_windows() {
    const auto [focus, top] = focus_windows();
    return TXFormat("Focus: <%s>, Top: <%s>\n", window_title(focus), window_title(top));
}

namespace {

// Sets both texts without touching DebugWindowState, so the next timer may write the focus line
// once more if the pair has changed since it last looked.
void show_debug_texts(DialogObject& dialog) {
    Item(dialog, "DATA"_cc).set(format_free_memory());
    Item(dialog, "FOCU"_cc).set(format_focus_windows());
}

// Runs at each timer event and sets the item only when one of the two windows has changed, which
// spares a needless update. Windows are compared, not titles: a window renamed while it stays in
// place shows its new title at the next activation or press of the update button.
void follow_focus(DialogObject& dialog) {
    DebugWindowState& state = dialog.state<DebugWindowState>();
    const auto [focus, top] = focus_windows();
    if (state.shown && focus == state.focus && top == state.top)
        return;
    state.focus = focus;
    state.top = top;
    state.shown = true;
    Item(dialog, "FOCU"_cc).set(format_focus_windows());
}

// The timer follows the focus alone; the free memory is read at layout, on activation and when the
// update button is pressed. Events without a case of their own reach the button test below the
// switch.
ErrorCode debug_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    DebugWindowState& state = dialog.state<DebugWindowState>();
    switch (event.operation) {
        // At layout the text goes into the dialog's data, not through an item as in
        // show_debug_texts, and is cut to 63 characters.
        case WLayout: dialog.data<DebugWindowData>().data = format_free_memory().substr(0, 63); return ok;
        case WCreate: state.task = SHIdleTaskAdd(event.window, "XDBG"_cc, debug_interval); return ok;
        case WTimer: follow_focus(dialog); return ok;
        // The exchange puts None in the state as the task's id is handed over, so the state does
        // not go on naming a task that has been removed.
        case WClose: (void)SHIdleTaskRemove(std::exchange(state.task, IdleTaskId::None)); return ok;
        case WActivate:
            if (event.b)
                show_debug_texts(dialog);
            return ok;
        default: break;
    }
    if (event.pressed("buts"_cc, debug_update_button))
        show_debug_texts(dialog);
    return ok;
}

// The console.

constexpr std::size_t console_line_size = 128;
constexpr Ticks console_interval = 60;
constexpr int gauge_range = 1000;
constexpr int stats_button = 2;

using ConsoleLine = std::array<char, console_line_size>;

// The lines are kept as long as the console stays open: layout and close both empty them. Their
// number must agree with row_count in the dialog's data, which console_append_line brings up to
// date after each line.
struct ConsoleState {
    std::vector<ConsoleLine> lines;
    IdleTaskId task = IdleTaskId::None;
};

// Null means that the console is closed, and callers must test for it. The dialog is looked up at
// each call and not kept, so no pointer outlives the window.
DialogObject* open_console() { return SHMemberDialog(members::console); }

/// The n-th line of the log, from 1.
ListAnswer console_row_text(const ConsoleState& state, ListCall& call) {
    // Rows count from 1 and the vector from 0: with three lines, row 3 reads index 2, while rows 0
    // and 4 leave the text as it was. The test for a positive row comes before the cast, which
    // would turn a negative row into a huge index.
    if (call.selector == ListSelector::Row && call.row > 0 && static_cast<std::size_t>(call.row) <= state.lines.size())
        call.text = state.lines[static_cast<std::size_t>(call.row) - 1].data();
    return ListAnswer::DrawText;
}

// The callback holds a weak reference, so it does not keep the dialog alive. While a row is being
// read, the locked pointer keeps the state in place; once the dialog is gone, the row is answered
// with no text.
ListRowProc console_rows(DialogObject& dialog) {
    return [weak = std::weak_ptr<DialogObject>(dialog.shared_from_this())](ListCall& call) {
        const std::shared_ptr<DialogObject> console = weak.lock();
        return console ? console_row_text(console->state<ConsoleState>(), call) : ListAnswer::DrawText;
    };
}

/// The request handling keeps no statistics of its own: its counters stay at zero.
struct RequestStatistics {
    std::int64_t last_tf_busytime = 0, num_reqs = 0, num_reqs_ok = 0, num_reqs_fail = 0, req_min_size = 0,
                 req_max_size = 0, req_prog_size = 0, proc_min_time = 0, proc_max_time = 0, proc_prog_time = 0,
                 last_proc_time = 0, last_tf_numreqs = 0, last_tf_numidle = 0, max_reqs_in_tf = 0, answ_max_size = 0,
                 answ_prog_size = 0, answ_min_time = 0, answ_max_time = 0, answ_prog_time = 0;
};

const RequestStatistics& request_statistics() {
    static const RequestStatistics statistics;
    return statistics;
}

constexpr std::string_view separator = " ====================================";

// The label is padded to 18 places and the number set right in 15, so the values of successive
// lines stand in one column.
void console_counter(std::string_view label, std::int64_t value) {
    console_print(TXFormat("%-18s%15ld", label, value));
}

void console_print_request_stats() {
    // console_append_line would drop the lines anyway when the console is closed; leaving here
    // saves formatting all of them.
    if (!open_console())
        return;
    const RequestStatistics& s = request_statistics();
    console_print(separator);
    console_counter(" last_tf_busytime", s.last_tf_busytime);
    console_counter(" num_reqs", s.num_reqs);
    console_counter(" num_reqs_ok", s.num_reqs_ok);
    console_counter(" num_reqs_fail", s.num_reqs_fail);
    console_counter(" req_min_size", s.req_min_size);
    console_counter(" req_max_size", s.req_max_size);
    console_counter(" req_prog_size", s.req_prog_size);
    console_print(separator);
    console_counter(" proc_min_time", s.proc_min_time);
    console_counter(" proc_max_time", s.proc_max_time);
    console_counter(" proc_prog_time", s.proc_prog_time);
    console_counter(" last_proc_time", s.last_proc_time);
    console_print(separator);
    console_counter(" last_tf_numreqs", s.last_tf_numreqs);
    console_counter(" last_tf_numidle", s.last_tf_numidle);
    console_counter(" max_reqs_in_tf", s.max_reqs_in_tf);
    console_print(separator);
    console_counter(" answ_max_size", s.answ_max_size);
    console_counter(" answ_prog_size", s.answ_prog_size);
    console_counter(" answ_min_time", s.answ_min_time);
    console_counter(" answ_max_time", s.answ_max_time);
    console_counter(" answ_prog_time", s.answ_prog_time);
}

// Prints what the archive windows last noted about the record they show: its archive, its id, and
// the detail rows read against those declared. It reads that shared state and asks the database
// nothing.
void console_print_record_info() {
    if (!open_console())
        return;
    const ArchiveWindowsState& shown = archive_windows();
    console_print(separator);
    console_print(TXFormat("db name %R", shown.shown_archive));
    console_counter(" recid", shown.shown_record_id);
    console_counter(" nr det letti", shown.shown_rows_read);
    console_counter(" nr det dich.", shown.shown_rows_declared);
}

void console_magic() { console_print(" no magic around here..."); }

// Echoes the command, then tries the local words, which must match exactly, case included. Any
// other text, even an empty one, is sent to the database. The word portlist is taken here and
// prints nothing beyond its echo.
void run_console_command(std::string_view command) {
    console_print(TXFormat("<CMD> %s", command));
    if (command == "stat")
        return console_print_request_stats();
    if (command == "magic")
        return console_magic();
    if (command == "recinfo")
        return console_print_record_info();
    if (command == "portlist")
        return;
    GrowBuffer reply(0);
    const ErrorCode result = QRMClientEXECMD(command, reply);
    // The reply is printed before the result is looked at, so whatever text came with a failed
    // command is still shown. The buffer starts with no size, hence the test before its bytes are
    // read.
    if (BFIsAllocated(reply)) {
        const auto bytes = reply.bytes();
        std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        while (!rest.empty()) {
            // The reply is a run of texts parted by zero bytes, one console line each: "a", zero,
            // "b", zero prints two lines, and two zeros in a row print an empty one.
            const std::size_t end = rest.find('\0');
            console_print(rest.substr(0, end));
            // A last text with no zero after it needs its own case: npos + 1 wraps to 0, nothing
            // would be removed, and the loop would never end.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
    }
    if (result.failed())
        SHBeep();
}

void take_command(DialogObject& dialog) {
    auto& data = dialog.data<ConsoleData>();
    // The command is copied out first, because running it appends lines and so writes to the same
    // dialog data. The field is emptied afterwards, and the item loaded last so that it shows the
    // emptied field.
    const std::string command(data.cmds.view());
    run_console_command(command);
    data.cmds = std::string_view();
    Item(dialog, "CMDS"_cc).load();
}

void show_busy_gauge(DialogObject& dialog) {
    // The preference is raised to at least 1, so the division below cannot be by zero. With a
    // preference of 10 the frame is 700, and a busy time of 350 gives 350 * 1000 / 700 = 500, half
    // the gauge. Multiplying before dividing keeps the fraction that whole numbers would lose.
    const int frame = std::max<int>(program_prefs().statistics_tenths.get(), 1) * 70;
    const auto busy = static_cast<int>(request_statistics().last_tf_busytime * gauge_range / frame);
    Item(dialog, "INDI"_cc).set(std::min(busy, gauge_range));
}

bool is_return(const DialogEvent& event) {
    // The operation is tested first, since event.b is read as a character only for a key event.
    if (event.operation != WKey)
        return false;
    const char character = key_character(event.b.integer());
    return character == '\r' || character == '\n';
}

ErrorCode console_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    ConsoleState& state = dialog.state<ConsoleState>();
    switch (event.operation) {
        case WLayout:
            // The lines and the row count are reset together, then the list gets its row
            // procedure, so it has no row to ask for that the state does not hold.
            state.lines.clear();
            dialog.data<ConsoleData>().list.row_count = 0;
            WMSetListRowProc(dialog, "LIST"_cc, console_rows(dialog));
            return ok;
        case WCreate:
            state.task = SHIdleTaskAdd(event.window, "TIME"_cc, console_interval);
            // The maximum is the same gauge_range that show_busy_gauge scales to, so a full gauge
            // stands for a whole frame of busy time.
            Item(dialog, "INDI"_cc).send(WSetMaximum, {}, gauge_range);
            return ok;
        case WTimer: show_busy_gauge(dialog); return ok;
        case WClose:
            (void)SHIdleTaskRemove(std::exchange(state.task, IdleTaskId::None));
            state.lines.clear();
            return ok;
        default: break;
    }
    // Return runs the command only while WMGetSelection gives no positive number; with a positive
    // one the key is left alone here.
    if (is_return(event) && WMGetSelection(dialog) <= 0)
        take_command(dialog);
    if (event.pressed("buts"_cc, stats_button))
        console_print_record_info();
    return ok;
}

constexpr int debug_slot = 190;
constexpr int console_slot = 192;

} // namespace

// Does nothing while the console is closed, so callers may print without checking and such lines
// are not kept for later. A line holds 127 characters, the time of day included: a text of 200
// loses its last 73.
void console_append_line(std::string_view text, bool timed) {
    DialogObject* dialog = open_console();
    if (!dialog)
        return;
    ConsoleState& state = dialog->state<ConsoleState>();
    const std::string line = timed ? TXFormat("%+T %s", DTNow().time, text) : std::string(text);
    // The array starts filled with zeros and at most 127 of its 128 places are copied, so a zero
    // always ends the text that console_row_text hands out.
    ConsoleLine stored{};
    std::copy_n(line.begin(), std::min(line.size(), console_line_size - 1), stored.begin());
    state.lines.push_back(stored);
    auto& data = dialog->data<ConsoleData>();
    // The line is stored before the count grows and the list is redrawn, because the redraw asks
    // for rows by number through console_row_text.
    data.list.row_count = static_cast<std::int32_t>(state.lines.size());
    Item list(*dialog, "LIST"_cc);
    list.set(data.list.row_count);
    list.redraw();
}

void open_debug_window() { (void)open_layout_window(members::debug_window, windows::debug_window); }
void open_console_window() { (void)open_layout_window(members::console, windows::console); }

void add_diagnostics_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(debug_slot, "debug_window_proc", debug_window_proc);
    procedures.add_window_proc(console_slot, "console_window_proc", console_window_proc);
}
