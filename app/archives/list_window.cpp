/*
 * Runs the list windows of archives and of tables through one procedure, which a flag tells apart.
 * Opening a list chooses its rectangle and leaves the cascade slot, window number and size choice
 * in a shared state; the layout event takes them from there, and the first whole-dialog set event
 * fills the controls. From then on an event first locks the descriptor, so that it cannot be freed
 * halfway, and a window whose descriptor is gone closes itself. Row, sort and button changes
 * become commands to the record window or changes to the list's order, while the idle step
 * refreshes counts, buttons, type-ahead and the header cursor.
 */
#include "app/archives/list_window.h"

#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
#include "app/archives/list_window_shared.h"
#include "app/archives/program_helpers.h"
#include "app/print/window_prints.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "app/shell/window_positions.h"
#include "database/client_records.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/platform/windows.h"
#include "framework/runtime/app_resources.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/windows_1252.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/dialogs/pop_up_item.h"
#include "framework/ui/graphics/port.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/cursors.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/archives/list_windows.h"
#include "resources/database/messages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace list_windows {

// A slot is one bit of the shared cascade mask, so this number cannot grow beyond the 32 bits that
// a shift of 1u can reach.
constexpr int cascade_slots = 32;
// Added to both coordinates for a further slot: slot 3 opens 40 to the right of the desk's corner
// and 75 below it.
constexpr int cascade_step = 10;
constexpr Point cascade_origin{10, 45};
/// The option of the program's preferences that opens lists on their last row.
constexpr std::uint16_t lists_open_at_end = 0x10;

/// The buttons of `_IDX`, and the masks by which the idle step enables them.
enum ListButton { add_button = 1, open_button = 2, delete_button = 3, find_button = 4, find_all_button = 5 };
constexpr Size smallest_archive_list{515, 210};
/// The size at which a list opens when its window record gives none: the archives' list and the narrower tables'.
constexpr Size first_archive_list{515, 290};
constexpr Size first_table_list{410, 276};

/// The control list that dims the index pop-up while a selection is shown (block 1) and enables it again (block 2).
constexpr int sort_controls = 2501;

// Button n answers to bit n - 1: open_button, 2, has the mask 2, and find_all_button, 5, has the
// mask 16.
constexpr std::uint32_t add_mask = 1, open_mask = 2, delete_mask = 4, find_mask = 8, reset_mask = 16;

// One state for archive and table lists alike, made at first use. The pending values in it belong
// to the window being opened at that moment, which is why the opener clears them as soon as the
// opening returns.
ListWindowsShared& shared() {
    static ListWindowsShared state;
    return state;
}

/// What a list window keeps while it is open.
struct ListWindowState {
    // Weak, so that an open window does not keep alive a descriptor that the session has released.
    std::weak_ptr<ArchiveDesc> held;
    ArchiveDesc* archive = nullptr; ///< while an event is handled, from `held`
    // Kept apart from the descriptor, so that closing can still clear active_archive when the
    // descriptor is gone. None means that the window never got its list.
    FourCharCode code = FourCharCode::None;
    bool table = false;
    // -1 while the window holds no slot, as when it opened at a saved place.
    int cascade_slot = -1;
    int window_number = 0; ///< the creation record it was opened from, under which its place is kept
    bool standard_size = false;
};

/// The two cursors over the header: a double arrow for ordering by an index, and the same with a bar for sorting a
/// selection.
CursorImage header_cursor(bool selection) {
    static constexpr std::array<std::uint16_t, 16> arrows = {0x0100, 0x0380, 0x07C0, 0x0FE0, 0x0380, 0x0380,
                                                             0x0380, 0x0380, 0x0380, 0x0380, 0x0380, 0x0FE0,
                                                             0x07C0, 0x0380, 0x0100, 0x0000};
    CursorImage image;
    for (std::size_t row = 0; row < 16; ++row) {
        std::uint16_t bits = arrows[row];
        // The bar covers the middle rows, 4 to 10, and leaves the tips of the double arrow as they
        // are.
        if (selection && row >= 4 && row <= 10)
            bits |= 0x6000;
        // Drawn pixels are the clear bits of an AND mask, so the row is inverted, then stored high
        // byte first: 0x0100 becomes 0xFEFF and is kept as FE, FF.
        image.and_mask[2 * row] = static_cast<std::uint8_t>(~bits >> 8);
        image.and_mask[2 * row + 1] = static_cast<std::uint8_t>(~bits);
    }
    image.hot_x = 7;
    image.hot_y = 7;
    return image;
}

Cursor cursor_for(HeaderHover hover) {
    ListWindowsShared& state = shared();
    std::optional<Cursor>& slot = hover == HeaderHover::Index ? state.index_cursor : state.selection_cursor;
    // A cursor is made once and kept. When making it fails, the arrow is kept in its place, so the
    // idle step does not try again at each pass.
    if (!slot) {
        const ErrorCode made = GXNewCursor(header_cursor(hover == HeaderHover::Selection));
        slot = made.succeeded() ? Cursor{made.value()} : Cursor::Arrow;
    }
    return *slot;
}

/// An archive's list window is numbered 10000 below its record window.
int list_layout_of(const ArchiveDesc& archive) {
    constexpr int list_below_record = 10000;
    return archive.record_layout_id - list_below_record;
}

FourCharCode member_code(int member) {
    const Member* entry = SHMemberEntry(member);
    return entry ? entry->code : FourCharCode::None;
}

ArchiveDesc* archive_of_dialog(DialogObject& dialog) {
    // The dialog carries its member number, the member's code leads to the archive's code, and
    // that to the descriptor. A break at any of these steps gives null, and the layout event then
    // closes the window.
    const FourCharCode archive = archive_of_window_code(member_code(dialog.user_value.integer()));
    return archive == FourCharCode::None ? nullptr : find_archive_desc(archive);
}

const CatalogEntry* catalogue_entry(FourCharCode archive) {
    for (const CatalogEntry& entry : session().catalogue)
        if (entry.code.get() == archive)
            return &entry;
    return nullptr;
}

std::string with_thousands(int number) {
    std::string digits = std::to_string(std::abs(number));
    // The points go in from the right so that the places still to come do not shift: 1234567
    // becomes 1234.567 at place 4, then 1.234.567 at place 1. The sign is put in front last, since
    // it would count as a digit here.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return number < 0 ? "-" + digits : digits;
}

DialogObject* list_dialog(const ArchiveDesc& archive) {
    return archive.list_window > 0 ? SHMemberDialog(archive.list_window) : nullptr;
}

/// The record that row n of the list shows: the one it was drawn with, since the index may have moved under it since.
RecordId shown_record_id(ArchiveDesc& archive, int row) {
    // A selection is asked first, because its rows follow the selected or loaded records and not
    // the index from which the drawn rows come.
    if (archive.list.selection)
        return get_selected_record_id(archive, row);
    if (const auto drawn = archive.list.drawn_rows.find(row); drawn != archive.list.drawn_rows.end())
        return drawn->second;
    // Reached for a row that has not been drawn. The result 0 stands for no record, and
    // read_shown_record treats it as a vanished one.
    if (row < 1 || read_list_record(archive, row).failed())
        return 0;
    RecordHead head{};
    std::memcpy(&head, list_entry(archive).data(), sizeof head);
    return head.number.get();
}

/// The record as it is now. One that another workstation has deleted is told about, and the list is counted again:
/// msg::record_vanished. Any other failure is reported as itself, and the list stays as it is.
ErrorCode read_shown_record(ArchiveDesc& archive, RecordId id, ByteVector& record) {
    // At least as long as a record head, so that a caller can read the head even if the archive's
    // largest record is given as smaller.
    record.assign(std::max<std::size_t>(archive.largest_record, sizeof(RecordHead)), 0);
    // An id of 0 counts as vanished without asking the database.
    const ErrorCode read = id > 0 ? QRMGetArchFromRecID(archive.code, id, record) : ErrorCode(ER_RECORD_VANISHED);
    if (read.succeeded())
        return ok;
    if (read != ER_RECORD_VANISHED && read != ER_NOT_FOUND && read != ER_NO_KEY) {
        report_error(read, "FILE"_cc);
        return read;
    }
    (void)show_message_by_code(msg::record_vanished);
    // remove_selection_entry takes out the current row, so the id passed in has to be the one that
    // the current row shows.
    if (archive.list.selection)
        remove_selection_entry(archive);
    show_list_counters(archive);
    return msg::record_vanished;
}

/// The index pop-up is dimmed while a selection is shown; the inventory's list has only the one order.
void apply_sort_controls(DialogObject& dialog, const ArchiveDesc& archive, int block) {
    WMApplyControlList(dialog, sort_controls, block);
    // Comes after the control list, because block 2 has just enabled the pop-up again.
    if (archive.code == "DBIN"_cc)
        Item(dialog, "SORT"_cc).disable();
}

void show_count_text(DialogObject& dialog, FourCharCode item, int count, bool table) {
    std::string text = table ? std::to_string(count) : with_thousands(count);
    Item(dialog, item).set(text);
}

void create_list(DialogObject& dialog, ListWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    // A selection left from an earlier opening is not shown again.
    archive.list.selection.reset();
    archive.list.selection_records.reset();
    (void)count_archive_records(archive);
    // Without a selection the list shows the whole archive, so the shown count starts equal to the
    // total that was just counted.
    archive.list.list_count = archive.list.record_count;
    archive.list.list_position = 0;
    // A table's key is fixed here as the first 12 bytes of its record, whichever index it is
    // ordered by; an archive's key follows its current index.
    if (state.table)
        archive.list.key_field =
            FormField{.id = "CODE"_cc, .type = FieldType::Text, .size = 12, .offset = 0, .count = 0};
    else
        load_index_key_field(archive);
    // Depends on the key field, so it has to come after both branches above.
    archive.list.sorted_column = find_list_column_of_field(archive, archive.list.key_field);
    // Taking the pending values also clears them. The opener sees from the -1 that the slot now
    // belongs to this window and does not give it back.
    state.cascade_slot = std::exchange(shared().pending_slot, -1);
    state.window_number = std::exchange(shared().pending_number, 0);
    state.standard_size = std::exchange(shared().pending_standard_size, false);
    archive.list.cascade_slot = state.cascade_slot;
    const CatalogEntry* entry = catalogue_entry(archive.code);
    archive.list.stamp_seen = entry ? entry->stamp.get() : 0;
    // The row procedure holds the weak reference itself and not the state's plain pointer, which
    // is good only while an event is handled. Once the descriptor is gone, rows are answered
    // without drawing.
    WMSetListRowProc(dialog, "INDX"_cc, [held = state.held](ListCall& call) {
        const std::shared_ptr<ArchiveDesc> described = held.lock();
        return described ? archive_list_paint_proc(*described, call) : ListAnswer::Done;
    });
}

/// A list that opens at the standard size grows, within the desk, to show its columns whole and a page of rows.
void fit_to_columns(DialogObject& dialog, const ArchiveDesc& archive) {
    constexpr int rows_in_view = 16;
    constexpr int around_the_rows = 64; // the list's frame and bar, and the window's margins
    const ListControl* list = WMGetListControl(dialog, "INDX"_cc);
    if (!list)
        return;
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const Rect placed = WMGetClientRectInParent(dialog.window);
    const int room_right = desk.right - placed.left - 14;
    const int room_below = desk.bottom - placed.top - (platform::menu_bar_height() + 4);
    // The upper bound is raised to the present width when the desk has less room, because clamp
    // needs its bounds in order. The window can therefore grow here but not shrink.
    const int width = std::clamp(get_list_columns_width(archive.list.columns) + around_the_rows, placed.width(),
                                 std::max(placed.width(), room_right));
    // With 12 rows of 15 pixels in view this asks for 4 * 15 = 60 pixels more. When more than 16
    // rows are in view the number is negative, and the clamp below keeps the height.
    const int more_rows = (rows_in_view - list->visible_rows) * list->row_height;
    const int height = std::clamp(placed.height() + more_rows, placed.height(), std::max(placed.height(), room_below));
    if (width != placed.width() || height != placed.height())
        WMMoveWindow(dialog.window, default_coordinate, default_coordinate, width, height,
                     MoveFlags::KeepPosition | MoveFlags::Repaint);
}

void fill_list(DialogObject& dialog, ListWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    // Without a sort menu of its own, the pop-up offers the indexes that the dictionary names.
    if (archive.sort_list_id > 0)
        set_item_popup_menu("SORT"_cc, archive.sort_list_id, dialog);
    else if (const std::vector<std::string> names = archive_index_names(archive.code); !names.empty())
        WMSetPopUpEntries(dialog, "SORT"_cc, names);
    Item(dialog, "SORT"_cc).set(archive.list.key_number);
    show_count_text(dialog, "NSEL"_cc, archive.list.list_count, state.table);
    show_count_text(dialog, "NTOT"_cc, archive.list.record_count, state.table);
    Item(dialog, "INDX"_cc).set(archive.list.list_count);
    Item(dialog, "INDX"_cc).select(0);
    Item(dialog, "COPY"_cc).enable(archive.copy_window != FourCharCode::None);
    WMItemOp(dialog, "INDX"_cc, WListSetContentWidth, {}, get_list_columns_width(archive.list.columns));
    set_list_window_title(dialog.window, archive);
    // Smaller, an archive's list would hide its buttons or its rows.
    if (!state.table)
        WMSetMinimumSize(dialog.window, smallest_archive_list);
    // Cleared as it is read, so that a later set event does not resize a window that the user has
    // sized since.
    if (std::exchange(state.standard_size, false))
        fit_to_columns(dialog, archive);
    // Block 1 dims the index pop-up for a selection, block 2 enables it.
    apply_sort_controls(dialog, archive, archive.list.selection ? 1 : 2);
    if ((program_prefs().window_options.get() & lists_open_at_end) != 0 && archive.list.list_count > 0)
        select_list_row(archive, archive.list.list_count);
}

std::uint32_t enabled_buttons(const ArchiveDesc& archive, bool table) {
    // The position is checked against the count as well, since the list can have become shorter
    // since the row was chosen. An empty list has no valid row.
    const bool has_row = archive.list.list_position >= 1 && archive.list.list_position <= archive.list.list_count;
    if (!table) {
        // With a current row and no selection this gives 1 + 8 + 2 + 4 = 15; a shown selection
        // adds 16 for the button that ends it.
        std::uint32_t mask = add_mask | find_mask;
        if (archive.list.selection)
            mask |= reset_mask;
        if (has_row)
            mask |= open_mask | delete_mask;
        return mask;
    }
    const FourCharCode code = archive.code;
    // "Stampa" stands where "Trova" does.
    const std::uint32_t print = find_mask;
    // These two tables can be printed and their rows opened, but rows are neither added nor
    // deleted from the list.
    if (code == "TBUT"_cc || code == "TBDE"_cc)
        return print | (has_row ? open_mask : 0);
    // The VAT models and settlements print their list like every other table.
    return add_mask | print | (has_row ? open_mask | delete_mask : 0);
}

void update_header_cursor(DialogObject& dialog) {
    ListWindowsShared& state = shared();
    const HeaderHover before = state.hover;
    // Cleared before the hit test, which reports a header column through set_header_hover. What is
    // read afterwards is then this test's answer and not the one of an earlier pass.
    state.hover = HeaderHover::None;
    // The mouse is read and tested while the window's port is the current one, so that the point
    // is in the list's own coordinates.
    const PortScope port(dialog.window);
    WMItemOp(dialog, "INDX"_cc, WListHitTest, {}, GXGetMouse());
    if (state.hover != HeaderHover::None)
        (void)GXSetCursor(cursor_for(state.hover));
    else if (before != HeaderHover::None)
        (void)GXSetCursor(Cursor::Arrow);
}

void on_idle(DialogObject& dialog, ListWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    refresh_list_counters_on_idle(archive, state.table);
    // Comes after the counters, because a refreshed count can decide whether there is still a
    // current row.
    Item(dialog, "_IDX"_cc).enable_only(enabled_buttons(archive, state.table));
    // Keys are gathered by on_key and searched for here, by the list of the archive they were
    // typed in.
    if (shared().typed_archive == archive.code)
        run_type_ahead(archive);
    if (!state.table)
        update_header_cursor(dialog);
}

void on_key(DialogObject& dialog, ListWindowState& state, std::int32_t key) {
    const char character = key_character(key);
    const Modifiers modifiers = key_modifiers(key);
    // Escape and Command+W close the window before the other keys are looked at, so neither
    // reaches the type-ahead.
    if (character == key_escape || (has(modifiers, Modifiers::Command) && (character == 'W' || character == 'w'))) {
        dialog.request_close();
        return;
    }
    ArchiveDesc& archive = *state.archive;
    // With Shift, the up arrow goes to the first row and the down arrow to the last, not to the
    // neighbouring one.
    if (has(modifiers, Modifiers::Shift) && (character == key_up || character == key_down)) {
        select_list_row(archive, character == key_up ? 1 : archive.list.list_count);
        return;
    }
    if (!has(modifiers, Modifiers::Command))
        type_ahead_key(archive.code, character);
}

void open_record_window_with(ArchiveDesc& archive, RecordCommand command, RecordId id) {
    (void)open_archive_window(archive);
    // Sent after the opening, since it is the record window that carries the command out.
    send_record_command(archive, command, id);
}

void on_button(ListWindowState& state, int button) {
    ArchiveDesc& archive = *state.archive;
    const FourCharCode code = archive.code;
    // Reached from the buttons and also from a row that is opened directly, so the rights are
    // asked for here and hold for both ways.
    switch (button) {
        case add_button:
            if (require_window_right(code, Right::Run) != 0)
                open_record_window_with(archive, RecordCommand::New);
            break;
        case open_button:
            if (require_window_right(code, Right::View) != 0)
                (void)consult_list_record(archive);
            break;
        case delete_button:
            // Whether Control is held is read at this moment and handed on to the deletion.
            if (require_window_right(code, Right::Delete) != 0)
                (void)delete_list_record(archive, has(WMGetModifiers(), ModifierKeys::Control));
            break;
        case find_button:
            // In a table's window the same button prints the list.
            if (state.table) {
                (void)print_table_list(archive);
            } else {
                open_find_window(archive);
            }
            break;
        case find_all_button:
            if (!state.table)
                clear_list_selection(archive);
            break;
        default: break;
    }
}

void open_copy(ArchiveDesc& archive) {
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    // Room for the rows, the list's frame and bar, and the window's margins.
    constexpr int around_the_rows = 64;
    // Leaves 4 pixels free on either side: on a desk 1000 wide the window is at most 992. With its
    // top 45 down and its height 55 less than the desk's, 10 remain below.
    const int width = std::min(desk.width() - 8, get_list_columns_width(archive.list.columns) + around_the_rows);
    open_list_copy_window(archive, Rect::at({desk.left + 4, desk.top + 45}, {width, desk.height() - 55}));
}

ErrorCode list_window_proc(const DialogEvent& event, bool table) {
    DialogObject& dialog = event.dialog;
    ListWindowState& state = dialog.state<ListWindowState>();
    if (event.operation == WLayout) {
        // Layout is the first event that matters here: it ties the window to its descriptor, and
        // the later events rely on `held` and the code being set.
        state.held = keep_archive_desc(archive_of_dialog(dialog));
        state.archive = state.held.lock().get();
        state.table = table;
        if (!state.archive) {
            dialog.request_close();
            return ok;
        }
        state.code = state.archive->code;
        create_list(dialog, state);
        return ok;
    }
    // Held for the event: what it does may release the descriptors, which then stay until it returns.
    const std::shared_ptr<ArchiveDesc> kept = state.held.lock();
    state.archive = kept.get();
    if (!kept) {
        // The session has released the descriptors (a lost connection, a logout): the list has nothing left to show.
        if (event.operation == WClose && event.item == nullptr) {
            release_cascade_slot(std::exchange(state.cascade_slot, -1));
            if (state.code != FourCharCode::None && archive_windows().active_archive == state.code)
                archive_windows().active_archive = FourCharCode::None;
        } else if (state.code != FourCharCode::None) {
            dialog.request_close();
        }
        return ok;
    }
    ArchiveDesc& archive = *kept;
    const bool whole_dialog = event.item == nullptr;
    switch (event.operation) {
        case WSet:
            if (whole_dialog)
                fill_list(dialog, state);
            break;
        case WActivate:
            if (whole_dialog) {
                // event.b tells activation from deactivation, so leaving the window clears the
                // mark.
                archive_windows().active_archive = event.b ? archive.code : FourCharCode::None;
                (void)GXSetCursor(Cursor::Arrow);
            }
            break;
        case WKey:
        case WAutoKey:
            if (whole_dialog)
                on_key(dialog, state, event.b.integer());
            break;
        case WIdle: on_idle(dialog, state); break;
        case WCopy: (void)copy_list_cell_to_clipboard(archive, 0); break;
        case WClose:
            if (whole_dialog) {
                // A number of 0 means that the window did not come from open_archive_list_window,
                // and there is nothing to keep its place under.
                if (state.window_number != 0)
                    save_window_rect(state.window_number, event.window);
                // The descriptor outlives the window, so the rows read ahead are given up here and
                // a later opening does not start from them.
                archive.list.read_ahead_count = 0;
                release_cascade_slot(state.cascade_slot);
                archive.list.cascade_slot = -1;
                if (archive_windows().active_archive == archive.code)
                    archive_windows().active_archive = FourCharCode::None;
            }
            break;
        default: break;
    }
    // The changes of single controls below arrive with this operation; the others have been dealt
    // with above.
    if (event.operation != WTextChanged)
        return ok;
    if (event.changed("INDX"_cc)) {
        // Set before anything else, because opening a record and finding the shown one both work
        // from the current position.
        archive.list.list_position = event.b.integer();
        if (event.a)
            on_button(state, open_button);
        else
            send_record_command(archive, RecordCommand::ShowRecord,
                                shown_record_id(archive, archive.list.list_position));
    } else if (event.changed("SORT"_cc)) {
        const int index = event.b.integer();
        // A table keeps its key field and sorted column whatever its order, so the new index
        // number and the dropped rows are enough. An archive has more to change, which
        // set_list_index does.
        if (table) {
            archive.list.key_number = index;
            archive.list.sequential = false;
            // Rows read ahead belong to the old order and would show wrong records under the new
            // one.
            archive.list.read_ahead_count = 0;
            // The rows now stand for other records: until drawn again, they are read by their new order.
            archive.list.drawn_rows.clear();
            Item(dialog, "INDX"_cc).redraw();
        } else {
            set_list_index(dialog, archive, index);
        }
    } else if (event.changed("_IDX"_cc)) {
        on_button(state, event.b.integer());
    } else if (event.changed("COPY"_cc)) {
        open_copy(archive);
    } else if (event.changed("FIEL"_cc)) {
        open_column_chooser(archive);
    } else if (event.changed("ITMP"_cc)) {
        // Works as the add button does and asks for the same right, but the record window is told
        // to start from a template.
        if (require_window_right(archive.code, Right::Run) != 0)
            open_record_window_with(archive, RecordCommand::NewFromTemplate);
    }
    return ok;
}

ErrorCode archive_list_window_proc(const DialogEvent& event) { return list_window_proc(event, false); }
ErrorCode table_list_window_proc(const DialogEvent& event) { return list_window_proc(event, true); }

} // namespace list_windows

using namespace list_windows;

CascadePlace take_cascade_slot(const Rect& desk) {
    ListWindowsShared& state = shared();
    int slot = 0;
    // Finds the lowest free slot: with slots 0, 1 and 3 taken it stops at 2, which opens at 30, 65
    // from the desk's corner. The bound is tested first, because a shift by 32 is undefined.
    while (slot < cascade_slots && (state.cascade_mask & (1u << slot)) != 0)
        ++slot;
    CascadePlace place;
    if (slot < cascade_slots) {
        state.cascade_mask |= 1u << slot;
        place.slot = slot;
    } else {
        // With no slot free the window opens at the first place, on top of another, and no bit is
        // taken for it.
        slot = 0;
    }
    place.top_left = {desk.left + cascade_origin.x + cascade_step * slot,
                      desk.top + cascade_origin.y + cascade_step * slot};
    return place;
}

void release_cascade_slot(int slot) {
    // The range check lets callers pass -1 for a window without a slot.
    if (slot >= 0 && slot < cascade_slots)
        shared().cascade_mask &= ~(1u << slot);
}

int open_archive_list_window(int list_member, int list_layout, int record_member) {
    // An open record window comes before the list: it is the one sent the opening message, and the
    // list is not opened beside it. The result -1 says that a window was open already; 0 says that
    // nothing was opened.
    for (const int member : {record_member, list_member}) {
        if (SHMemberTestFlags(member, MemberFlags::Open)) {
            SHMemberSend(member, MemberMessage::Open, OpenFlags::ByNumber);
            return -1;
        }
    }
    const int right = require_window_right(member_code(list_member), Right::OpenList);
    if (right == 0)
        return 0;
    std::optional<WindowCreateData> record = SHReadWindowCreationData(list_layout);
    if (!record)
        return 0;
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const std::optional<Rect> saved = find_saved_window_rect(list_layout);
    // A saved place is used only while it can still be seen on the present desk. Its top left
    // corner stays, and the size is cut to what the desk allows. No cascade slot is taken.
    if (saved && check_window_pos_visible(*saved, desk)) {
        Rect rect = *saved;
        rect.bottom = std::min(rect.bottom, rect.top + desk.height() - (platform::menu_bar_height() + 4));
        rect.right = std::min(rect.right, rect.left + desk.width() - 14);
        record->rect = rect;
    } else {
        const CascadePlace place = take_cascade_slot(desk);
        // A window record that gives no place of its own opens at the standard size, not at its layout's.
        const WindowCreateData* stored = RFGetAppResource<WindowCreateData>(list_layout);
        // An empty rectangle in the stored record counts like a missing record. create_list passes
        // the flag on, and the window then also grows to fit its columns.
        const bool standard = !stored || stored->rect == Rect{};
        const Size size = !standard                               ? record->rect.size()
                          : record->layout == layouts::table_list ? first_table_list
                                                                  : first_archive_list;
        record->rect = Rect::at(place.top_left, size);
        shared().pending_slot = place.slot;
        shared().pending_standard_size = standard;
    }
    // Set for saved and cascaded places alike, so that closing can store the place under this
    // number.
    shared().pending_number = list_layout;
    SHMemberSend(list_member, MemberMessage::Open, OpenFlags::FromRecord, *record);
    // The layout event has run within the call above and has taken what it needs. Clearing the
    // rest keeps it from reaching the next window that opens.
    shared().pending_number = 0;
    shared().pending_standard_size = false;
    // A window that did not open gives its slot back.
    if (shared().pending_slot >= 0) {
        release_cascade_slot(shared().pending_slot);
        shared().pending_slot = -1;
    }
    return right;
}

int open_archive_window(ArchiveDesc& archive) {
    const int member = archive.record_window;
    // The result is -1 for a window that was open already as for one opened now; 0 means that it
    // has no creation record.
    if (SHMemberTestFlags(member, MemberFlags::Open)) {
        SHMemberSend(member, MemberMessage::Open, OpenFlags::ByNumber);
        return -1;
    }
    std::optional<WindowCreateData> record = SHReadWindowCreationData(archive.record_layout_id);
    if (!record)
        return 0;
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    if (const std::optional<Rect> saved = find_saved_window_rect(archive.record_layout_id);
        saved && check_window_pos_visible(*saved, desk)) {
        Rect rect = *saved;
        rect.bottom = std::min(rect.bottom, rect.top + desk.height() - (platform::menu_bar_height() + 4));
        rect.right = std::min(rect.right, rect.left + desk.width() - 14);
        record->rect = rect;
    } else {
        Rect rect = record->rect;
        // The record's place is moved by the desk's left edge, then its far sides are drawn in.
        // With the left at 20 and a desk that starts at 100, the window opens at 120.
        rect = Rect::at({rect.left + desk.left, rect.top}, rect.size());
        rect.bottom = std::min(rect.bottom, rect.top + desk.height() - 4);
        rect.right = std::min(rect.right, rect.left + desk.width() - 4);
        record->rect = rect;
    }
    SHMemberSend(member, MemberMessage::Open, OpenFlags::FromRecord, *record);
    return -1;
}

// The number is cast as it comes, so the numbers that callers pass have to stay in step with the
// values of HeaderHover.
void set_header_hover(int hover) { shared().hover = static_cast<HeaderHover>(hover); }

void add_list_window_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(17, "archive_list_window_proc", archive_list_window_proc);
    procedures.add_window_proc(18, "table_list_window_proc", table_list_window_proc);
    // The copy window's procedure is added together with the lists that open it, so one call by
    // the program covers the three.
    add_list_copy_procedures(procedures);
}
