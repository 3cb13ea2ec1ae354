#include "app/archives/lookups.h"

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

namespace {

// The buttons of the lookups' groups.
enum TableButton { table_accept = 1, table_cancel = 2, table_find = 3, table_add = 4 };
enum ArchiveButton { archive_accept = 1, archive_cancel = 2, archive_add = 3, archive_find = 4, archive_next = 5 };
enum BrowseButton { browse_open = 1, browse_cancel = 2, browse_find = 3 };

constexpr std::uint32_t table_buttons = 14;   // "Annulla", "Trova", "Aggiungi"
constexpr std::uint32_t browse_buttons = 6;   // "Annulla", "Trova"
constexpr std::uint32_t archive_buttons = 14; // "Annulla", "Aggiungi", "Trova"
constexpr std::uint32_t next_archive_button = 16;
constexpr std::uint32_t find_button = 8;

constexpr int table_search_length = 30;
constexpr int archive_search_length = 40;
constexpr int table_sort_menu = 4510;
constexpr int numbered_table_sort_menu = 4551;
constexpr std::int32_t key_read_failure = -19100;

/// The automatic search of a search field: Enter in it asks for one at the next idle event.
enum class AutoSearch { None = 0, Requested = -1 };

std::map<FourCharCode, std::vector<LookupPart>>& lookup_results() {
    static std::map<FourCharCode, std::vector<LookupPart>> results;
    return results;
}

/// What a lookup window keeps while it is open: the request it was opened for and its own copy of the descriptor,
/// whose index, filter and read-ahead leave the archive's own list alone.
struct LookupState {
    SearchListRequest request;
    int current = 0; ///< of the request's archives
    FourCharCode archive = FourCharCode::None;
    std::optional<ArchiveDesc> copy;
    AutoSearch auto_search = AutoSearch::None;
    /// The calling form's window: the form is used only while it is open.
    std::weak_ptr<DialogObject> caller;
    std::vector<SearchKeyDesc> search_keys;
    int chosen_key = 1;
    int applied_key = -1;
    KeySearchMode mode = KeySearchMode::BeginsWith;
    bool missing_archive = false; ///< to be told when the window opens
    std::optional<MenusDisabled> menus;
};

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
void put_caret_in_search(DialogObject& dialog, bool reset = false) {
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
template <class LookupData>
void show_rows(DialogObject& dialog, int rows) {
    auto& list = dialog.data<LookupData>().list;
    list.row_count = rows;
    list.selected_row = rows > 0 ? 1 : 0;
    Item(dialog, "LIST"_cc).load();
    if (rows > 0)
        Item(dialog, "LIST"_cc).select(1);
}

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
    if (!copy.list.columns.empty())
        length = std::min(length, copy.list.columns.front().width());
    return first_column_of_row(row_text, length);
}

/// The calling form's current field: its size in the record, and its display length.
struct CallingField {
    DialogObject* dialog = nullptr;
    int size = 0;
    int display_length = 0;
};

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

// ---- The table lookup ----

ErrorCode table_lookup_field_proc(FieldCall& call) {
    request_search_after_enter(call);
    return ok;
}

void clear_lookup_filter(DialogObject& dialog, LookupState& state) {
    set_lookup_filter(*state.copy, std::nullopt);
    show_rows<LktbData>(dialog, shown_rows(*state.copy));
    Item(dialog, "NONE"_cc).hide();
    Item(dialog, "SORT"_cc).enable();
}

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
            found.clear();
        } else if (found.empty()) {
            SHBeep();
        }
    }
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
    const int length = field.size > 0 ? field.size : table_search_length;
    if (const std::optional<std::string> text = chosen_text(state, row, length))
        send_to_calling_field(state, *text);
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

} // namespace

FourCharCode lookup_search_archive(FourCharCode requested) {
    if (requested == "DBL2"_cc)
        return "DBLO"_cc;
    if (requested == "LIPA"_cc)
        return "DBPA"_cc;
    return requested;
}

void register_lookup_result(FourCharCode archive, std::vector<LookupPart> parts) {
    lookup_results()[archive] = std::move(parts);
}

void clear_lookup_results() { lookup_results().clear(); }

namespace {

std::optional<std::string> field_text(const ArchiveField& field, ByteView record, int width) {
    if (field.offset + field.size > record.size())
        return std::nullopt;
    const ByteView bytes = record.subspan(field.offset, field.size);
    std::string text;
    switch (field.kind) {
        case ValueKind::Text:
        case ValueKind::FoldedText: text = std::string(text_of(bytes)); break;
        case ValueKind::Signed:
        case ValueKind::Unsigned: {
            std::int64_t value = 0;
            for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
                value |= static_cast<std::int64_t>(bytes[i]) << (8 * i);
            if (field.kind == ValueKind::Signed && bytes.size() < 8 && (bytes.back() & 0x80) != 0)
                value -= std::int64_t{1} << (8 * bytes.size());
            text = std::to_string(value);
            break;
        }
        default: return std::nullopt;
    }
    if (width > 0)
        text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

} // namespace

std::optional<std::string> lookup_result_from_record(FourCharCode archive, ByteView record) {
    const ArchiveSchema* schema = program_schema().find(lookup_search_archive(archive));
    if (!schema)
        return std::nullopt;
    const auto registered = lookup_results().find(archive);
    const std::vector<LookupPart> code_field{{.field = "code"}};
    const std::vector<LookupPart>& parts = registered != lookup_results().end() ? registered->second : code_field;
    std::string text;
    for (const LookupPart& part : parts) {
        const ArchiveField* field = schema->find_field(part.field);
        if (!field)
            return std::nullopt;
        const std::optional<std::string> value = field_text(*field, record, part.width);
        if (!value)
            return std::nullopt;
        text += *value;
    }
    return text;
}

std::string first_column_of_row(std::string_view row, int length) {
    if (row.size() <= 1 || length <= 0)
        return {};
    return std::string(row.substr(1, static_cast<std::size_t>(length)));
}

std::string open_item_code_of_row(std::string_view row) {
    // Where the open items' list draws the year and the number of an item.
    constexpr std::size_t year_column = 21;
    constexpr std::size_t year_length = 2;
    constexpr std::size_t number_column = 25;
    constexpr std::size_t number_length = 10;
    static_assert(year_length + number_length == static_cast<std::size_t>(open_item_code_length));
    std::string text(static_cast<std::size_t>(open_item_code_length), ' ');
    for (std::size_t i = 0; i < year_length && year_column + i < row.size(); ++i)
        text[i] = row[year_column + i];
    for (std::size_t i = 0; i < number_length && number_column + i < row.size(); ++i)
        text[year_length + i] = row[number_column + i];
    return text;
}

int open_field_lookup(FormView& form, std::span<const FourCharCode> archives, bool table) {
    SearchListRequest& request = archive_windows().search_list;
    request = {};
    for (const FourCharCode code : archives) {
        if (request.count == static_cast<int>(request.archives.size()) || code == FourCharCode::None)
            break;
        request.archives[static_cast<std::size_t>(request.count++)] = code;
    }
    request.form = &form;
    return table ? open_layout_window(members::lktb, windows::lktb) : open_layout_window(members::lkar, windows::lkar);
}

namespace {

// ---- The archive lookup ----

constexpr int open_items_key = 2;
constexpr std::uint32_t articles_on_index_5 = 0x100;

int key_count(const LookupState& state) { return static_cast<int>(state.search_keys.size()); }

/// The index as the search takes it; one that the dictionary does not describe searches as plain text.
SearchKeyDesc search_key(const LookupState& state, int key) {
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
    const int around_the_list = placed.width() - list->outer_rect.width();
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

void set_lookup_archive(WindowId window, DialogObject& dialog, LookupState& state, bool first) {
    state.archive = lookup_search_archive(state.request.archives[static_cast<std::size_t>(state.current)]);
    WMSetTitle(window, program_text("TILI"_cc) + program_text(state.archive));
    auto& data = dialog.data<LkarData>();
    state.search_keys.clear();
    state.applied_key = -1;
    state.chosen_key = 1;
    data.keyl.selected_row = 1;
    data.list.row_count = 0;
    data.list.selected_row = 0;
    ArchiveDesc* archive = find_archive_desc(state.archive);
    if (archive) {
        state.copy = private_copy(*archive);
        set_lookup_filter(*state.copy, std::vector<RecordSpec>{}); // nothing is shown before the first search
        state.copy->list.key_number = 1;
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
        return;
    }
    Item(dialog, "LIST"_cc).load();
    Item(dialog, "KEYL"_cc).load();
    Item(dialog, "NONE"_cc).hide();
    if (archive)
        fit_lookup_to_columns(dialog, *state.copy);
    else
        report_missing_archive(state);
}

void apply_lookup_key(DialogObject& dialog, LookupState& state, int key) {
    state.chosen_key = std::clamp(key, 1, std::max(1, key_count(state)));
    auto& data = dialog.data<LkarData>();
    data.chosen_key = static_cast<std::int16_t>(state.chosen_key);
    if (state.copy)
        state.copy->list.key_number = state.chosen_key;
    state.mode = apply_search_key(dialog, search_key(state, state.chosen_key), state.chosen_key, state.applied_key);
}

bool lists_open_items(const LookupState& state) { return state.request.archives[0] == "LIPA"_cc; }

void show_open_items(DialogObject& dialog, LookupState& state) {
    set_lookup_filter(*state.copy,
                      search_archive(state, open_items_key, KeySearchMode::BeginsWith, state.request.text, true));
    const int rows = shown_rows(*state.copy);
    show_rows<LkarData>(dialog, rows);
    Item(dialog, "TITL"_cc).show(rows > 0);
    Item(dialog, "APON"_cc).show(rows == 0);
}

void archive_lookup_idle(DialogObject& dialog, LookupState& state) {
    const auto& list = dialog.data<LkarData>().list;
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
    const bool found_nothing = !without_padding(text).empty() && state.copy->list.selection->empty();
    if (found_nothing)
        SHBeep();
    show_rows<LkarData>(dialog, shown_rows(*state.copy));
    Item(dialog, "NONE"_cc).show(found_nothing);
}

void run_archive_find(DialogObject& dialog, LookupState& state) {
    if (WMGetSelection(dialog) > 0 || !state.copy)
        return;
    filter_archive_lookup(dialog, state, search_text(dialog, archive_search_length));
    // What the field asked for as it handed over its text has been done.
    state.auto_search = AutoSearch::None;
    put_caret_in_search(dialog);
}

void accept_archive_row(DialogObject& dialog, LookupState& state) {
    if (state.auto_search == AutoSearch::Requested) {
        state.auto_search = AutoSearch::None;
        run_archive_find(dialog, state);
        return;
    }
    const int row = current_row(dialog.data<LkarData>().list);
    if (row <= 0 || !state.copy)
        return;
    const CallingField field = calling_field(state);
    const int length = field.display_length > 0 ? field.display_length : archive_search_length;
    if (const std::optional<std::string> text =
            chosen_text(state, row, lists_open_items(state) ? open_item_code_length : length))
        send_to_calling_field(state, *text);
    dialog.request_close();
}

void open_archive_row(DialogObject& dialog, LookupState& state) {
    const int row = current_row(dialog.data<LkarData>().list);
    if (row <= 0 || !state.copy)
        return;
    const std::optional<RecordSpec> spec = row_record(state, row);
    if (!spec)
        return;
    dialog.request_close();
    post_go_to_record(state.archive, state.chosen_key, *spec);
}

ListRowProc key_name_row_proc(DialogObject& dialog) {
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
        completed = completes_article_code(state.archive, state.chosen_key, call.value);
    }
    request_search_after_enter(call);
    return completed ? ErrorCode(field_answer::rerender) : ErrorCode(ok);
}

void set_up_archive_lookup(const DialogEvent& event, LookupState& state) {
    DialogObject& dialog = event.dialog;
    take_request(state);
    state.request.count = std::max(1, state.request.count);
    WMSetListRowProc(dialog, "LIST"_cc, lookup_row_proc(dialog));
    WMSetListRowProc(dialog, "KEYL"_cc, key_name_row_proc(dialog));
    WMSetFormFieldProc(dialog, "FM01"_cc, archive_lookup_field_proc);
    set_lookup_archive(event.window, dialog, state, true);
    if (state.archive == "DBMG"_cc && (program_prefs().feature_flags.get() & articles_on_index_5) != 0 &&
        key_count(state) >= 5) {
        state.chosen_key = 5;
        dialog.data<LkarData>().keyl.selected_row = 5;
        if (state.copy)
            state.copy->list.key_number = 5;
    }
}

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
            if (state.copy)
                fit_lookup_to_columns(dialog, *state.copy);
            if (lists_open_items(state) && state.copy)
                show_open_items(dialog, state);
            else
                apply_lookup_key(dialog, state, state.chosen_key);
            if (std::exchange(state.missing_archive, false))
                report_missing_archive(state);
            return ok;
        case WIdle:
            archive_lookup_idle(dialog, state);
            if (state.auto_search == AutoSearch::Requested) {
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
        state.current = (state.current + 1) % state.request.count;
        set_lookup_archive(event.window, dialog, state, false);
        apply_lookup_key(dialog, state, state.chosen_key);
        Item(dialog, "LIST"_cc).redraw();
        return ok;
    }
    if (!state.copy)
        return ok;
    if (event.changed("KEYL"_cc)) {
        apply_lookup_key(dialog, state, dialog.data<LkarData>().keyl.selected_row);
    } else if (event.changed("MODO"_cc)) {
        state.mode = search_mode_of_entry(dialog.data<LkarData>().modo.entry);
    } else if (event.pressed("buts"_cc, archive_find) || event.pressed("fbut"_cc, browse_find)) {
        run_archive_find(dialog, state);
    } else if (event.pressed("buts"_cc, archive_accept) || (event.changed("LIST"_cc) && event.a && !browsing(state))) {
        accept_archive_row(dialog, state);
    } else if (event.pressed("fbut"_cc, browse_open) || (event.changed("LIST"_cc) && event.a && browsing(state))) {
        open_archive_row(dialog, state);
    } else if (event.pressed("buts"_cc, archive_add)) {
        dialog.request_close();
        add_new_record(lookup_search_archive(state.request.archives[static_cast<std::size_t>(state.current)]));
    }
    return ok;
}

} // namespace

void add_archive_lookup_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(45, "archive_lookup_window_proc", archive_lookup_window_proc);
}

void add_lookup_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(44, "table_lookup_window_proc", table_lookup_window_proc);
    add_archive_lookup_procedures(procedures);
}
