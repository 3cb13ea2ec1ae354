// The pieces of the lookup windows that the table lookup and the archive lookup share: the search field, the lookup's
// own copy of the archive, the rows shown and the row chosen, and what goes back to the calling form.
#include "app/archives/lookup_window.h"

#include "app/archives/archive_decl.h"
#include "app/archives/find_window.h"
#include "app/archives/layout_windows.h"
#include "app/archives/list_rows.h"
#include "app/archives/list_selection.h"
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

bool browsing(const LookupState& state) { return state.request.mode == LookupMode::Browse; }
bool is_numbered_table(FourCharCode table) { return table == "TBLQ"_cc || table == "TBDP"_cc; }

FormView* form_of(DialogObject& dialog) { return WMGetFormView(dialog, "FM01"_cc); }

std::string search_text(DialogObject& dialog, int length) {
    FormView* view = form_of(dialog);
    if (!view)
        return {};
    std::string text(static_cast<std::size_t>(length), ' ');
    (void)view->get_field("STRN"_cc, ByteSpan(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    return std::string(without_padding(text));
}

/// After a search the text stays, to be corrected; a lookup that opens starts with an empty one.
void put_caret_in_search(DialogObject& dialog, bool reset) {
    FormView* view = form_of(dialog);
    if (view && reset)
        view->preset();
    WMItemOp(dialog, "FM01"_cc, WMFORM_MSG_UPDATE_FIELD, 0);
    (void)WMSetFocusItem(dialog, "FM01"_cc, 1);
}

/// A private copy of the descriptor: the same columns and layouts, a read position and a read-ahead of its own.
ArchiveDesc private_copy(const ArchiveDesc& archive) {
    ArchiveDesc copy = archive;
    copy.list.selection.reset();
    copy.list.selection_records.reset();
    copy.list.sorted_column = 0;
    copy.list.drawn_rows.clear();
    copy.list.sequential = false;
    copy.list.last_position_read = 0;
    copy.list.read_ahead_first = 0;
    copy.list.read_ahead_count = 0;
    copy.list.list_buffer.clear();
    copy.list.last_key = {};
    return copy;
}

int shown_rows(const ArchiveDesc& copy) {
    return copy.list.selection ? static_cast<int>(copy.list.selection->size()) : copy.list.record_count;
}

/// The list of either lookup shows that many rows, the first chosen.
/// The lookup orders its rows by another index of the copy; the archive's own list keeps its order.
void set_lookup_index(DialogObject& dialog, ArchiveDesc& copy, int index) {
    order_list_by_index(copy, index);
    Item(dialog, "LIST"_cc).redraw();
}

/// The filter takes other records: what a header click had sorted no longer stands.
void set_lookup_filter(ArchiveDesc& copy, std::optional<std::vector<RecordSpec>> filter) {
    copy.list.selection = std::move(filter);
    copy.list.selection_records.reset();
    copy.list.sorted_column = 0;
    copy.list.drawn_rows.clear();
}

/// A click on a column title orders the lookup alone: a shown filter is sorted by the column, the whole table takes
/// the index whose key the column shows.
void click_lookup_header(DialogObject& dialog, ArchiveDesc& copy, const ListCall& call) {
    const int column = hit_list_header_column(call.rect, call.where, copy.list.columns);
    if (column == 0)
        return;
    const FormField field = copy.list.columns[static_cast<std::size_t>(column - 1)].field;
    if (copy.list.selection) {
        if (copy.list.selection->empty())
            return;
        if (!copy.list.selection_records && load_selection_records(copy).failed()) {
            SHBeep();
            return;
        }
        sort_selection_records(copy, field);
        copy.list.sorted_column = column;
        copy.list.drawn_rows.clear();
        const int rows = copy.list.selection_records ? copy.list.selection_records->count() : shown_rows(copy);
        if (Item(dialog, "KEYL"_cc).exists())
            show_rows<LkarData>(dialog, rows);
        else
            show_rows<LktbData>(dialog, rows);
        return;
    }
    const int index = find_index_of_field(copy, field);
    if (index == 0 || index > 255) {
        SHBeep();
        return;
    }
    if (Item(dialog, "SORT"_cc).exists())
        Item(dialog, "SORT"_cc).set(index);
    set_lookup_index(dialog, copy, index);
}

/// The rows of a lookup's list are the copy's records, drawn as the archive's own list draws them, with its columns
/// and their titles.
ListRowProc lookup_row_proc(DialogObject& dialog) {
    std::weak_ptr<DialogObject> owner = dialog.shared_from_this();
    return [owner](ListCall& call) {
        const std::shared_ptr<DialogObject> dialog = owner.lock();
        if (!dialog)
            return ListAnswer::DrawText;
        LookupState& state = dialog->state<LookupState>();
        if (!state.copy)
            return call.selector == ListSelector::Row ? ListAnswer::DrawText : ListAnswer::Done;
        switch (call.selector) {
            case ListSelector::HeaderClick: click_lookup_header(*dialog, *state.copy, call); return ListAnswer::Done;
            case ListSelector::HeaderHitTest: return ListAnswer::Done;
            default: return archive_list_paint_proc(*state.copy, call);
        }
    };
}

/// The record id and index position behind a row: from the filter, or from the copy's index.
std::optional<RecordSpec> row_record(LookupState& state, int row) {
    ArchiveDesc& copy = *state.copy;
    if (row < 1)
        return std::nullopt;
    if (copy.list.selection) {
        // Sorted by a column, the rows follow the loaded records.
        const RecordId id = get_selected_record_id(copy, row);
        const auto spec =
            std::ranges::find_if(*copy.list.selection, [&](const RecordSpec& s) { return s.id.get() == id; });
        if (id == 0 || spec == copy.list.selection->end())
            return std::nullopt;
        return *spec;
    }
    FIKeyEntry entry{};
    const ErrorCode read = QRMGetKey(copy.code, copy.list.key_number, KeyMode::Nth, row, entry);
    if (read.failed()) {
        QRMAdd_Internal_Err(copy.code, read, key_read_failure);
        return std::nullopt;
    }
    RecordSpec spec{};
    spec.id = FIKeyGetRecID(entry);
    spec.position = row;
    return spec;
}

/// The row chosen in a lookup's list, from 1; 0 for none.
int current_row(const ListData& list) { return list.row_count > 0 ? list.selected_row.get() : 0; }

/// The text that a lookup gives its calling field for the chosen row.
std::optional<std::string> chosen_text(LookupState& state, int row, int length) {
    const std::optional<RecordSpec> spec = row_record(state, row);
    if (!spec || spec->id.get() == 0)
        return std::nullopt;
    ArchiveDesc& copy = *state.copy;
    if (read_list_record_by_recid(copy, spec->id.get()).failed())
        return std::nullopt;
    // By the code that the field asked for: a lot's identifier is not the lots' own code, nor is an open item's.
    const FourCharCode requested = state.request.archives[static_cast<std::size_t>(state.current)];
    if (std::optional<std::string> from_fields = lookup_result_from_record(requested, list_entry(copy)))
        return from_fields->substr(0, static_cast<std::size_t>(length));
    bool deleted = false;
    std::string row_text;
    (void)format_list_row_text(row_text, copy, list_entry(copy), deleted);
    if (state.request.archives[0] == "LIPA"_cc)
        return open_item_code_of_row(row_text);
    // No more than the first column holds: what follows it belongs to the next one.
    int column_width = length;
    if (!copy.list.columns.empty()) {
        column_width = copy.list.columns.front().width();
        length = std::min(length, column_width);
    }
    return first_column_of_row(row_text, length, column_width);
}

CallingField calling_field(const LookupState& state) {
    const std::shared_ptr<DialogObject> caller = state.caller.lock();
    FormView* view = state.request.form;
    if (!caller || !view || view->current_field() <= 0)
        return {};
    const int index = view->current_field() - 1;
    return {.dialog = caller.get(),
            .size = view->descriptor_entry(index).size.get(),
            .display_length = view->slot_def(index).display_length};
}

void send_to_calling_field(const LookupState& state, std::string_view text) {
    const std::shared_ptr<DialogObject> caller = state.caller.lock();
    if (!caller || !state.request.form)
        return;
    WMItemOp(*caller, state.request.form->owner_code(), WMFORM_MSG_STRINGTOFIELD, static_cast<int>(text.size()), text);
}

/// The request that opened the lookup, and the window of the form that asked, so that the form is reached only while
/// that window is open.
void take_request(LookupState& state) {
    state.request = archive_windows().search_list;
    DialogObject* caller = state.request.form ? state.request.form->dialog() : nullptr;
    state.caller = caller ? caller->weak_from_this() : std::weak_ptr<DialogObject>();
}

/// "Aggiungi": the archive's list and record windows, on a new record, for a user who may add.
void add_new_record(FourCharCode code) {
    ArchiveDesc* archive = find_archive_desc(code);
    if (!archive || require_command_right(code, Right::Run) == 0)
        return;
    SHIdleTaskAdd(
        WindowId::None, "ADDR"_cc,
        [code](IdleTask&) {
            ArchiveDesc* desc = find_archive_desc(code);
            if (!desc)
                return;
            (void)open_archive_list_window(desc->list_window, list_layout_of(desc->record_layout_id),
                                           desc->record_window);
            if (open_archive_window(*desc) == 0)
                return;
            send_record_command(*desc, RecordCommand::New);
        },
        0, true);
}

/// The first column of the row, as plain text on the clipboard.
void copy_first_column(LookupState& state, int row) {
    if (state.copy)
        (void)copy_list_cell_to_clipboard(*state.copy, row);
}

/// Return in the search field, with something typed, asks for a search at the next idle event.
void request_search_after_enter(FieldCall& call) {
    DialogObject* dialog = call.view.dialog();
    if (dialog && call.n == 1 && !call.value.empty() && !without_padding(text_of(call.value)).empty())
        dialog->state<LookupState>().auto_search = AutoSearch::Requested;
}

} // namespace lookup_windows
