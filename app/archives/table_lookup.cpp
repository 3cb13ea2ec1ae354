// The table lookup: the window that lists a table's codes for the field that asked, filters them as the user types
// and gives the chosen code back.
#include "app/archives/archive_decl.h"
#include "app/archives/find_window.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
#include "app/archives/lookup_window.h"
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

// Runs the lookup window from a single window procedure. At layout the request is taken and a
// separate descriptor of the asked table is made, on which sorting, counting and filtering then
// work. Typed text becomes a filter on that descriptor; a chosen row sends its text to the calling
// field or, when browsing, opens its record. A search request kept in auto_search is served by the
// idle event or by the accept button, whichever comes first. If the table was not found there is
// no descriptor, and the window can merely be cancelled.
ErrorCode table_lookup_field_proc(FieldCall& call) {
    request_search_after_enter(call);
    return ok;
}

// Passing nullopt removes the filter, whereas an empty vector is a filter that shows no rows. The
// sort menu comes back here because filtering turns it off. The caller must have checked that
// state.copy exists.
void clear_lookup_filter(DialogObject& dialog, LookupState& state) {
    set_lookup_filter(*state.copy, std::nullopt);
    show_rows<LktbData>(dialog, shown_rows(*state.copy));
    Item(dialog, "NONE"_cc).hide();
    Item(dialog, "SORT"_cc).enable();
}

// Numbered tables are searched for the exact number, other tables for a prefix of the current key:
// "12" finds record 12 alone in the first case, and both 12A and 120 in the second. Blank text
// removes the filter.
void filter_table_lookup(DialogObject& dialog, LookupState& state, std::string_view typed) {
    const std::string_view text = without_padding(typed);
    if (text.empty()) {
        clear_lookup_filter(dialog, state);
        return;
    }
    ArchiveDesc& copy = *state.copy;
    std::vector<RecordSpec> found;
    if (is_numbered_table(copy.code)) {
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        RecordSpec spec{};
        const ByteView key(reinterpret_cast<const std::uint8_t*>(&number), sizeof number);
        // The whole text must be a number. For 12a the parse stops before the a, so end falls
        // short of the text's end, and a number too large for 32 bits sets error; both beep
        // without a database search.
        if (error == std::errc{} && end == text.data() + text.size() &&
            QRMKey2RecSpec(copy.code, copy.list.key_number, key, spec))
            found.push_back(spec);
        else
            SHBeep();
    } else {
        const ErrorCode searched =
            QRMFindPartialKeys(copy.code, copy.list.key_number, bytes_of(text), PartialMatch::Prefix, found);
        if (searched.failed()) {
            // A failure of the database is told, not taken for nothing found.
            QRMAdd_Internal_Err(copy.code, searched, key_read_failure);
            report_error(searched, "FIND"_cc, code_to_text(copy.code));
            // Records gathered before the failure are dropped, so that a partial result is not
            // shown as a complete one.
            found.clear();
        } else if (found.empty()) {
            SHBeep();
        }
    }
    // An empty result is set as a filter too: the list goes blank and NONE appears, instead of the
    // earlier rows staying in view.
    set_lookup_filter(copy, std::move(found));
    show_rows<LktbData>(dialog, shown_rows(copy));
    Item(dialog, "NONE"_cc).show(shown_rows(copy) == 0);
    Item(dialog, "SORT"_cc).disable();
}

void set_up_table_lookup(const DialogEvent& event, LookupState& state) {
    DialogObject& dialog = event.dialog;
    take_request(state);
    state.archive = state.request.archives[0];
    ArchiveDesc* table = find_archive_desc(state.archive);
    if (!table)
        return;
    WMSetTitle(event.window, program_text("TITI"_cc) + program_text(state.archive));
    state.copy = private_copy(*table);
    const bool numbered = is_numbered_table(state.archive);
    auto& data = dialog.data<LktbData>();
    // The sort value doubles as the key number: 1 for numbered tables, 2 for the others. It must
    // be set before the key field is loaded, and the key field before the shaded column is looked
    // up.
    data.sort = static_cast<std::uint8_t>(numbered ? 1 : 2);
    state.copy->list.key_number = data.sort;
    load_index_key_field(*state.copy);
    state.copy->list.sorted_column = find_list_column_of_field(*state.copy, state.copy->list.key_field); // shaded
    (void)count_archive_records(*state.copy);
    data.list.row_count = state.copy->list.record_count;
    data.list.selected_row = state.copy->list.record_count > 0 ? 1 : 0;
    WMSetListRowProc(dialog, "LIST"_cc, lookup_row_proc(dialog));
    WMSetFormFieldProc(dialog, "FM01"_cc, table_lookup_field_proc);
}

// Bit 0 of the button mask is added when a row is selected, on top of the buttons that need none.
// The xbut button follows the presence of a filter, even one that matches nothing.
void table_lookup_idle(DialogObject& dialog, LookupState& state) {
    const auto& list = dialog.data<LktbData>().list;
    const bool has_row = list.row_count > 0 && list.selected_row > 0;
    Item(dialog, "xbut"_cc).enable(state.copy && state.copy->list.selection.has_value());
    if (browsing(state))
        Item(dialog, "fbut"_cc).enable_only(browse_buttons | (has_row ? 1u : 0u));
    else
        Item(dialog, "buts"_cc).enable_only(table_buttons | (has_row ? 1u : 0u));
}

void run_table_find(DialogObject& dialog, LookupState& state) {
    // This makes the form take over the typed text, so it has to come before the text is read; a
    // positive result stops the search. Taking over the text can raise auto_search again, hence
    // its reset after the filtering.
    if (WMGetSelection(dialog) > 0 || !state.copy)
        return;
    filter_table_lookup(dialog, state, search_text(dialog, table_search_length));
    // What the field asked for as it handed over its text has been done.
    state.auto_search = AutoSearch::None;
    put_caret_in_search(dialog);
}

void accept_table_row(DialogObject& dialog, LookupState& state) {
    if (state.auto_search == AutoSearch::Requested) {
        // Return in the search field searches; it chooses a row only from the list.
        state.auto_search = AutoSearch::None;
        run_table_find(dialog, state);
        return;
    }
    const int row = current_row(dialog.data<LktbData>().list);
    if (row <= 0 || !state.copy)
        return;
    const CallingField field = calling_field(state);
    // A calling field without a size falls back on the search length; a field of size 4 gets text
    // made for 4 characters.
    const int length = field.size > 0 ? field.size : table_search_length;
    if (const std::optional<std::string> text = chosen_text(state, row, length))
        send_to_calling_field(state, *text);
    // The window closes even when the row yields no text; the calling field is then left alone.
    dialog.request_close();
}

void open_table_row(DialogObject& dialog, LookupState& state) {
    const int row = current_row(dialog.data<LktbData>().list);
    if (row <= 0 || !state.copy)
        return;
    const std::optional<RecordSpec> spec = row_record(state, row);
    if (!spec || spec->id.get() == 0)
        return;
    dialog.request_close();
    post_go_to_record(state.archive, state.copy->list.key_number, *spec);
}

ErrorCode table_lookup_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    LookupState& state = dialog.state<LookupState>();
    switch (event.operation) {
        case WLayout: set_up_table_lookup(event, state); return ok;
        case WSet:
            Item(dialog, "buts"_cc).show(!browsing(state));
            Item(dialog, "fbut"_cc).show(browsing(state));
            set_item_popup_menu("SORT"_cc,
                                is_numbered_table(state.archive) ? numbered_table_sort_menu : table_sort_menu, dialog);
            Item(dialog, "SORT"_cc).load();
            state.menus.emplace();
            put_caret_in_search(dialog, true);
            return ok;
        case WIdle:
            table_lookup_idle(dialog, state);
            if (state.auto_search == AutoSearch::Requested) {
                state.auto_search = AutoSearch::None;
                run_table_find(dialog, state);
            }
            return ok;
        case WCopy: {
            const int row = current_row(dialog.data<LktbData>().list);
            if (row > 0)
                copy_first_column(state, row);
            return ok;
        }
        case WClose:
            save_window_rect(windows::lktb, event.window);
            state.menus.reset();
            return ok;
        case WTextChanged: break;
        default: return ok;
    }
    // The branches below use the copy without testing it again, so Cancel is the one button
    // answered while it is absent.
    if (!state.copy) {
        if (event.pressed("buts"_cc, table_cancel) || event.pressed("fbut"_cc, browse_cancel))
            dialog.request_close();
        return ok;
    }
    if (event.changed("SORT"_cc)) {
        set_lookup_index(dialog, *state.copy, dialog.data<LktbData>().sort);
    } else if (event.pressed("buts"_cc, table_find) || event.pressed("fbut"_cc, browse_find)) {
        run_table_find(dialog, state);
    } else if (event.pressed("xbut"_cc, 1)) {
        clear_lookup_filter(dialog, state);
    } else if (event.pressed("buts"_cc, table_accept) || (event.changed("LIST"_cc) && event.a && !browsing(state))) {
        // A list event counts as a choice only with event.a set; when browsing, the same event
        // opens the record instead of sending its text.
        accept_table_row(dialog, state);
    } else if (event.pressed("fbut"_cc, browse_open) || (event.changed("LIST"_cc) && event.a && browsing(state))) {
        open_table_row(dialog, state);
    } else if (event.pressed("buts"_cc, table_add)) {
        dialog.request_close();
        add_new_record(state.archive);
    } else if (event.pressed("buts"_cc, table_cancel) || event.pressed("fbut"_cc, browse_cancel)) {
        dialog.request_close();
    }
    return ok;
}

} // namespace lookup_windows
