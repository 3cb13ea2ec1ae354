// The archive lookup: the window that searches one or more archives by a key for the field that asked, browses them,
// and gives the chosen record's code back.
#include "app/archives/archive_decl.h"
#include "app/archives/find_window.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
#include "app/archives/lookup_window.h"
#include "app/archives/lookups.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/record_io.h"
#include "app/shell/rights.h"
#include "app/shell/session.h"
#include "app/shell/window_positions.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/controls/list_control.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/windows/windows.h"
#include "records/schema.h"
#include "resources/archives/lookups.h"

#include <charconv>
#include <map>

namespace lookup_windows {

// The open items are searched by this index whatever chosen_key holds.
constexpr int open_items_key = 2;
// A bit of the preferences' feature_flags that makes a lookup in DBMG start on index 5.
constexpr std::uint32_t articles_on_index_5 = 0x100;

int key_count(const LookupState& state) { return static_cast<int>(state.search_keys.size()); }

/// The index as the search takes it; one that the dictionary does not describe searches as plain text.
SearchKeyDesc search_key(const LookupState& state, int key) {
    // Indexes count from 1, so key 1 reads element 0. Key 0, or key 4 of an archive with 3, gives
    // a default description.
    if (key >= 1 && key <= key_count(state))
        return state.search_keys[static_cast<std::size_t>(key - 1)];
    return {};
}

/// Searches the current archive by an index. A failure of the database has been reported, and finds nothing.
std::vector<RecordSpec> search_archive(const LookupState& state, int key, KeySearchMode mode, std::string_view text,
                                       bool exact) {
    std::vector<RecordSpec> found;
    const KeySearch search{.archive = state.archive,
                           .key_number = key,
                           .key = search_key(state, key),
                           .mode = mode,
                           .text = text,
                           .exact_length = exact};
    // Whatever a failed search has already gathered is thrown away, so that no partial list is
    // shown as if it were whole.
    if (find_records_by_key(search, found).failed())
        found.clear();
    return found;
}

/// A lookup that opens narrower than its columns grows, within the desk, so that the last column shows whole.
void fit_lookup_to_columns(DialogObject& dialog, const ArchiveDesc& copy) {
    constexpr int bar_and_frame = 24; // the list's vertical bar and its frame
    const ListControl* list = WMGetListControl(dialog, "LIST"_cc);
    if (!list)
        return;
    const Rect placed = WMGetClientRectInParent(dialog.window);
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    // The part of the window's width that is not list. A window of 500 with a list of 460 leaves
    // 40; columns of 520 then ask for 520 + 24 + 40 = 584.
    const int around_the_list = placed.width() - list->outer_rect.width();
    // Never below the present width, since std::clamp needs its bounds in order. With the desk's
    // right edge at 1024 and the window at 700 only 310 would be left, so a window of 500 stays at
    // 500.
    const int room = std::max(placed.width(), desk.right - placed.left - 14);
    const int width =
        std::clamp(get_list_columns_width(copy.list.columns) + bar_and_frame + around_the_list, placed.width(), room);
    if (width != placed.width())
        WMMoveWindow(dialog.window, default_coordinate, default_coordinate, width, placed.height(),
                     MoveFlags::KeepPosition | MoveFlags::Repaint);
}

/// An archive that has no descriptor has nothing to list: the user is told, and the lookup stays empty.
void report_missing_archive(const LookupState& state) {
    report_error(msg::lookup_archive_missing, "SOME"_cc, code_to_text(state.archive));
}

// Moves the lookup to the request's archive numbered state.current and drops what belonged to the
// one before: indexes, chosen key, rows and filter. The first call comes from the layout step and
// only fills the data; later ones also reload the items. Either way the chosen index takes effect
// on the dialog only with apply_lookup_key, which the caller has to see to.
void set_lookup_archive(WindowId window, DialogObject& dialog, LookupState& state, bool first) {
    state.archive = lookup_search_archive(state.request.archives[static_cast<std::size_t>(state.current)]);
    WMSetTitle(window, program_text("TILI"_cc) + program_text(state.archive));
    auto& data = dialog.data<LkarData>();
    state.search_keys.clear();
    // No index has this number, so the index applied for the previous archive is not carried over
    // to this one.
    state.applied_key = -1;
    state.chosen_key = 1;
    data.keyl.selected_row = 1;
    data.list.row_count = 0;
    data.list.selected_row = 0;
    ArchiveDesc* archive = find_archive_desc(state.archive);
    if (archive) {
        // The filter and the index number are set on this copy, not on the descriptor that
        // find_archive_desc gave.
        state.copy = private_copy(*archive);
        set_lookup_filter(*state.copy, std::vector<RecordSpec>{}); // nothing is shown before the first search
        state.copy->list.key_number = 1;
        // ER_NOT_FOUND is no fault here: the lookup goes on without described indexes, and
        // search_key falls back to plain text.
        if (const ErrorCode loaded = load_search_keys(state.archive, state.search_keys);
            loaded.failed() && loaded != ER_NOT_FOUND)
            report_error(loaded, "SOME"_cc);
    } else {
        state.copy.reset();
    }
    data.keys = static_cast<std::int16_t>(key_count(state));
    data.keyl.row_count = key_count(state);
    if (first) {
        state.mode = KeySearchMode::BeginsWith;
        data.modo.entry = 1;
        // Told once the window is on the screen.
        state.missing_archive = !archive;
        // The first time, WSet fits the width and reports a missing archive.
        return;
    }
    Item(dialog, "LIST"_cc).load();
    Item(dialog, "KEYL"_cc).load();
    // The notice belonged to a search in the previous archive.
    Item(dialog, "NONE"_cc).hide();
    if (archive)
        fit_lookup_to_columns(dialog, *state.copy);
    else
        report_missing_archive(state);
}

void apply_lookup_key(DialogObject& dialog, LookupState& state, int key) {
    // The inner max keeps the bounds in order when there are no indexes: key 3 of none gives 1,
    // key 9 of 4 gives 4.
    state.chosen_key = std::clamp(key, 1, std::max(1, key_count(state)));
    auto& data = dialog.data<LkarData>();
    data.chosen_key = static_cast<std::int16_t>(state.chosen_key);
    if (state.copy)
        state.copy->list.key_number = state.chosen_key;
    // The mode is replaced along with the index, so what the user picked under MODO lasts only if
    // apply_search_key returns it.
    state.mode = apply_search_key(dialog, search_key(state, state.chosen_key), state.chosen_key, state.applied_key);
}

// Looks at the request and not at state.archive, which lookup_search_archive may have turned into
// another code.
bool lists_open_items(const LookupState& state) { return state.request.archives[0] == "LIPA"_cc; }

// Needs state.copy, which the caller tests. The text comes from the request and is searched with
// its exact length, as there is no search field to type in.
void show_open_items(DialogObject& dialog, LookupState& state) {
    set_lookup_filter(*state.copy,
                      search_archive(state, open_items_key, KeySearchMode::BeginsWith, state.request.text, true));
    const int rows = shown_rows(*state.copy);
    show_rows<LkarData>(dialog, rows);
    // One of the two items shows, never both: TITL over a filled list, APON in place of an empty
    // one.
    Item(dialog, "TITL"_cc).show(rows > 0);
    Item(dialog, "APON"_cc).show(rows == 0);
}

void archive_lookup_idle(DialogObject& dialog, LookupState& state) {
    const auto& list = dialog.data<LkarData>().list;
    // Bit 0, added to either button mask below only while a row is selected. It is worked out
    // again at every idle, so the buttons follow the selection without further calls.
    const std::uint32_t row = list.row_count > 0 && list.selected_row > 0 ? 1u : 0u;
    if (browsing(state)) {
        Item(dialog, "fbut"_cc).enable_only(browse_buttons | row);
        return;
    }
    std::uint32_t mask = archive_buttons | (state.request.count > 1 ? next_archive_button : 0u);
    if (lists_open_items(state))
        mask &= ~find_button;
    Item(dialog, "buts"_cc).enable_only(mask | row);
}

/// "Trova": the records whose key, by the chosen index, matches the text in the chosen mode; none for an empty text.
void filter_archive_lookup(DialogObject& dialog, LookupState& state, std::string_view text) {
    set_lookup_filter(*state.copy, search_archive(state, state.chosen_key, state.mode, text, false));
    // An empty or blank text clears the list without a beep or a notice, because nothing was
    // really looked for.
    const bool found_nothing = !without_padding(text).empty() && state.copy->list.selection->empty();
    if (found_nothing)
        SHBeep();
    show_rows<LkarData>(dialog, shown_rows(*state.copy));
    Item(dialog, "NONE"_cc).show(found_nothing);
}

// Serves the find buttons, the idle step and an accept that came too early. It can return before
// it clears auto_search, so callers that act on a request clear it themselves first.
void run_archive_find(DialogObject& dialog, LookupState& state) {
    if (WMGetSelection(dialog) > 0 || !state.copy)
        return;
    filter_archive_lookup(dialog, state, search_text(dialog, archive_search_length));
    // What the field asked for as it handed over its text has been done.
    state.auto_search = AutoSearch::None;
    put_caret_in_search(dialog);
}

void accept_archive_row(DialogObject& dialog, LookupState& state) {
    // While a search is still pending the rows on screen come from an earlier one, so accepting
    // runs the search and leaves the window open instead of sending a stale row.
    if (state.auto_search == AutoSearch::Requested) {
        state.auto_search = AutoSearch::None;
        run_archive_find(dialog, state);
        return;
    }
    const int row = current_row(dialog.data<LkarData>().list);
    if (row <= 0 || !state.copy)
        return;
    const CallingField field = calling_field(state);
    // A field without a display length gets the length of the search text; open items use neither,
    // but open_item_code_length.
    const int length = field.display_length > 0 ? field.display_length : archive_search_length;
    if (const std::optional<std::string> text =
            chosen_text(state, row, lists_open_items(state) ? open_item_code_length : length))
        send_to_calling_field(state, *text);
    // The window closes even when chosen_text had nothing to give, and the field is then left as
    // it was.
    dialog.request_close();
}

void open_archive_row(DialogObject& dialog, LookupState& state) {
    const int row = current_row(dialog.data<LkarData>().list);
    if (row <= 0 || !state.copy)
        return;
    // Unlike accepting, a row without a record leaves the window open.
    const std::optional<RecordSpec> spec = row_record(state, row);
    if (!spec)
        return;
    dialog.request_close();
    post_go_to_record(state.archive, state.chosen_key, *spec);
}

ListRowProc key_name_row_proc(DialogObject& dialog) {
    // A shared pointer here would let the dialog's own list keep the dialog alive. The weak one is
    // locked at each call, and a dialog that has gone falls back to the plain answer.
    std::weak_ptr<DialogObject> owner = dialog.shared_from_this();
    return [owner](ListCall& call) {
        const std::shared_ptr<DialogObject> dialog = owner.lock();
        if (!dialog || call.selector != ListSelector::Row)
            return ListAnswer::DrawText;
        call.text = draw_key_name_row(dialog->state<LookupState>().search_keys, call.row);
        return ListAnswer::DrawText;
    };
}

ErrorCode archive_lookup_field_proc(FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    bool completed = false;
    if (dialog && call.code == "STRN"_cc && call.n > 0) {
        const LookupState& state = dialog->state<LookupState>();
        // The code is completed before the search is requested below, so that the request follows
        // the finished text.
        completed = completes_article_code(state.archive, state.chosen_key, call.value);
    }
    request_search_after_enter(call);
    return completed ? ErrorCode(field_answer::rerender) : ErrorCode(ok);
}

void set_up_archive_lookup(const DialogEvent& event, LookupState& state) {
    DialogObject& dialog = event.dialog;
    take_request(state);
    // At least one archive is assumed from here on: the step to the next one takes a remainder by
    // this count, and 0 would divide by zero.
    state.request.count = std::max(1, state.request.count);
    WMSetListRowProc(dialog, "LIST"_cc, lookup_row_proc(dialog));
    WMSetListRowProc(dialog, "KEYL"_cc, key_name_row_proc(dialog));
    WMSetFormFieldProc(dialog, "FM01"_cc, archive_lookup_field_proc);
    set_lookup_archive(event.window, dialog, state, true);
    // Has to come after set_lookup_archive, which puts the chosen index back to 1. The count is
    // tested too, so an archive with 4 indexes starts on 1. WSet later applies the choice to the
    // dialog.
    if (state.archive == "DBMG"_cc && (program_prefs().feature_flags.get() & articles_on_index_5) != 0 &&
        key_count(state) >= 5) {
        state.chosen_key = 5;
        dialog.data<LkarData>().keyl.selected_row = 5;
        if (state.copy)
            state.copy->list.key_number = 5;
    }
}

// WLayout takes the request and fills the data, WCreate arranges the items, and WSet shows the
// first rows or applies the index once the window is there. Only WTextChanged leaves the switch
// for the button and item tests beneath it; the other operations return from their case.
ErrorCode archive_lookup_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    LookupState& state = dialog.state<LookupState>();
    switch (event.operation) {
        case WLayout: set_up_archive_lookup(event, state); return ok;
        case WCreate:
            if (lists_open_items(state)) {
                // No search: the hidden search items leave the layout, and the list takes their room.
                WMApplyControlList(dialog, 9006, 1);
                for (const FourCharCode item : {"KEYL"_cc, "MODO"_cc, "FM01"_cc})
                    (void)WMSetItemRects(dialog, item, std::nullopt, Rect{});
            }
            return ok;
        case WSet:
            Item(dialog, "buts"_cc).show(!browsing(state));
            Item(dialog, "fbut"_cc).show(browsing(state));
            state.menus.emplace();
            if (lists_open_items(state))
                WMRefitDialog(dialog);
            // Makes up for the fitting that set_lookup_archive skipped on its first call.
            if (state.copy)
                fit_lookup_to_columns(dialog, *state.copy);
            // Open items without a descriptor take the other branch, as show_open_items would have
            // no copy to filter.
            if (lists_open_items(state) && state.copy)
                show_open_items(dialog, state);
            else
                apply_lookup_key(dialog, state, state.chosen_key);
            // The exchange clears the flag, so the message is not repeated if the window is set
            // again.
            if (std::exchange(state.missing_archive, false))
                report_missing_archive(state);
            return ok;
        case WIdle:
            archive_lookup_idle(dialog, state);
            if (state.auto_search == AutoSearch::Requested) {
                // Cleared before the search, which can return early without clearing it and would
                // then be tried again at every idle.
                state.auto_search = AutoSearch::None;
                run_archive_find(dialog, state);
            }
            return ok;
        case WCopy: {
            const int row = current_row(dialog.data<LkarData>().list);
            if (row > 0)
                copy_first_column(state, row);
            return ok;
        }
        case WClose:
            save_window_rect(windows::lkar, event.window);
            state.search_keys.clear();
            state.menus.reset();
            return ok;
        case WTextChanged: break;
        default: return ok;
    }
    if (event.pressed("buts"_cc, archive_cancel) || event.pressed("fbut"_cc, browse_cancel)) {
        dialog.request_close();
        return ok;
    }
    if (event.pressed("buts"_cc, archive_next)) {
        // Wraps round: with 3 archives the step from 2 leads back to 0.
        state.current = (state.current + 1) % state.request.count;
        set_lookup_archive(event.window, dialog, state, false);
        apply_lookup_key(dialog, state, state.chosen_key);
        Item(dialog, "LIST"_cc).redraw();
        return ok;
    }
    // The actions below are for an archive that has a descriptor. Cancelling and moving on are
    // handled above, so that the user can still leave a missing archive.
    if (!state.copy)
        return ok;
    if (event.changed("KEYL"_cc)) {
        apply_lookup_key(dialog, state, dialog.data<LkarData>().keyl.selected_row);
    } else if (event.changed("MODO"_cc)) {
        state.mode = search_mode_of_entry(dialog.data<LkarData>().modo.entry);
    } else if (event.pressed("buts"_cc, archive_find) || event.pressed("fbut"_cc, browse_find)) {
        run_archive_find(dialog, state);
    } else if (event.pressed("buts"_cc, archive_accept) || (event.changed("LIST"_cc) && event.a && !browsing(state))) {
        // The same list event accepts the row for a calling field and, when browsing, opens the
        // record.
        accept_archive_row(dialog, state);
    } else if (event.pressed("fbut"_cc, browse_open) || (event.changed("LIST"_cc) && event.a && browsing(state))) {
        open_archive_row(dialog, state);
    } else if (event.pressed("buts"_cc, archive_add)) {
        dialog.request_close();
        add_new_record(lookup_search_archive(state.request.archives[static_cast<std::size_t>(state.current)]));
    }
    return ok;
}

} // namespace lookup_windows

void add_archive_lookup_procedures(ProcedureTable& procedures) {
    // The procedure is registered under a string, which does not follow when the function is
    // renamed.
    procedures.add_window_proc(45, "archive_lookup_window_proc", lookup_windows::archive_lookup_window_proc);
}
