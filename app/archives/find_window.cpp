// The find window of an archive's list, and the key searches that it and the lookups make: a text that a key begins
// with, equals or contains, or the conditions of "Altre Opzioni".
#include "app/archives/find_window.h"

#include "app/archives/archive_windows.h"
#include "app/archives/layout_windows.h"
#include "app/archives/program_helpers.h"
#include "app/print/selection_conditions.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/shell/window_positions.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/members.h"
#include "framework/ui/menus/menu_bar.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/windows/windows.h"
#include "records/rules/codes.h"
#include "resources/archives/find.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr int find_window_slot = 39;
// The query of conditions is created, packed, edited and deleted under this one code, so those
// calls must agree on it. A search also declares it as the client state while it runs.
constexpr FourCharCode find_code = "FIND"_cc;
/// Where a failed search is noted in the database's log of internal errors.
constexpr std::int32_t partial_key_location = -20100;
constexpr std::int32_t conditions_location = -20101;
// The longest key that a search passes on; the sizes taken from a wider key field are cut to this.
constexpr std::size_t key_buffer_size = 64;
constexpr std::size_t search_text_size = 40;
/// "Contiene:" is the first choice where the workstation says so.
constexpr std::uint32_t contains_first = 0x8000;

// The values are the button numbers within the item "buts", as pressed and enable_button take
// them.
enum FindButton : int { Find = 1, Cancel = 2, MoreOptions = 3 };

/// The edit formats that the letter of an index's prefix names.
std::uint32_t edit_format_of(char letter) {
    // A letter without a case gives format 0. apply_search_key narrows the result to 16 bits, so a
    // format added here must stay below 65536.
    switch (letter) {
        case 'b': return 257;
        case 'd': return 1282;
        case 'f': return 771;
        case 'p': return 16;
        default: return 0;
    }
}

/// The first of the modes that the mask allows, in that order; the last of them when it allows none of the others.
KeySearchMode first_allowed(std::uint16_t modes, std::initializer_list<KeySearchMode> order) {
    // The order of the list is the order of preference, not that of the bits in the mask. A key
    // whose modes were set to 0 gets the last mode of the list, so the pop-up still has a value to
    // show.
    for (const KeySearchMode mode : order)
        if ((modes & static_cast<int>(mode)) != 0)
            return mode;
    // The list must not be empty, or there would be no last element to read.
    return *std::prev(order.end());
}

// Only the end is trimmed: " AB  " gives " AB", and a text of blanks gives an empty view. The
// result points into the caller's text and must not outlive it.
std::string_view without_trailing_blanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

/// The failure is noted in the database's own log, and told to the user.
ErrorCode search_failed(const KeySearch& search, ErrorCode error) {
    QRMAdd_Internal_Err(search.archive, error,
                        search.mode == KeySearchMode::Conditions ? conditions_location : partial_key_location);
    report_error(error, "FIND"_cc, code_to_text(search.archive));
    return error;
}

// Answers 0 or a positive number when nothing went wrong, and an error otherwise. The caller
// counts the records from `found`, not from this result.
ErrorCode search_by_key(const KeySearch& search, KeySearchMode mode, std::string_view text,
                        std::vector<RecordSpec>& found) {
    // load_search_keys leaves a size of 0 for a place of the list that names no field, so such a
    // key ends here with nothing found.
    if (search.key.key_field.size.get() == 0)
        return 0;
    std::array<std::uint8_t, key_buffer_size> key;
    // Bytes that the conversion does not write stay blank. They matter to an exact search, which
    // looks up the key's full width and not just the part typed.
    key.fill(' ');
    const ErrorCode converted = convert_text_to_field(text, key, search.key.key_field);
    // A text that is no number or date for a key of numbers or dates matches nothing; it is no failure.
    if (converted.failed())
        return 0;
    const int length = converted.value();
    if (mode == KeySearchMode::Equals) {
        // For a key field of 16 bytes and a conversion that answers 2, an exact search passes all
        // 16 bytes, while the partial searches below pass only 2.
        const std::size_t size = std::min<std::size_t>(search.key.key_field.size.get(), key.size());
        RecordSpec spec{};
        // An exact search yields one record at most, and the vector is replaced, not added to.
        if (QRMKey2RecSpec(search.archive, search.key_number, ByteView(key).first(size), spec)) {
            found = {spec};
            return 1;
        }
        // Absent, or a failure that the answer above does not tell apart.
        const ErrorCode exists = QRMKey2RecID(search.archive, search.key_number, ByteView(key).first(size));
        return exists == ER_NO_KEY || exists.succeeded() ? ErrorCode(0) : exists;
    }
    // Whatever is not BeginsWith counts as Contains here. That holds because find_records_by_key
    // lets only three modes through, and Equals has already returned.
    const PartialMatch match = mode == KeySearchMode::BeginsWith ? PartialMatch::Prefix : PartialMatch::Contains;
    // A negative length is raised to 0 before the cast, since as an unsigned size it would become
    // huge and pass the minimum as the whole buffer.
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), key.size());
    return QRMFindPartialKeys(search.archive, search.key_number, ByteView(key).first(size), match, found);
}

// Holds the client state for the length of a scope, so that each return of a search takes it back.
// The destructor sets None and does not restore an earlier state, so these scopes must not be
// nested. Copying is barred because a copy's end would clear the state too early.
struct DeclaredSearch {
    DeclaredSearch() { QRMDeclareClientState(find_code); }
    ~DeclaredSearch() { QRMDeclareClientState(FourCharCode::None); }
    DeclaredSearch(const DeclaredSearch&) = delete;
    DeclaredSearch& operator=(const DeclaredSearch&) = delete;
};

// ---- The window ----

struct FindState {
    FourCharCode archive = FourCharCode::None;
    // Key numbers count from 1 in the order of this vector: key 1 is element 0.
    std::vector<SearchKeyDesc> keys;
    // The number of the key whose edit format the text field now has; -1 matches no key, and so
    // forces the field to be set up again.
    int applied_key = -1;
    int automatic = 0; ///< automatic_search asks for a search at the next idle time
    // True while the query exists; the conditions button, the packing of conditions and the
    // deletion at closing all depend on it.
    bool has_query = false;
    // Keeps run_search from being entered again while a search is under way.
    bool searching = false;
    // Also serves as the mark that the first WSet has been handled: it is empty before that and
    // again after WClose.
    std::optional<MenusDisabled> menus;

    static constexpr int automatic_search = -1;
};

/// The archive that the find window opens on, on its way to the window.
DialogHandOver<FourCharCode>& hand_over() {
    // One channel for the whole program: open_find_window puts the archive's code in, and
    // layout_find_window takes it out.
    static DialogHandOver<FourCharCode> channel;
    return channel;
}

FormView* search_form(DialogObject& dialog) { return WMGetFormView(dialog, "FM01"_cc); }

// Gives the field's text as a string of its own, blanks at the end included; find_records_by_key
// trims them. Without a form the text is empty, which finds nothing.
std::string search_text(DialogObject& dialog) {
    FormView* view = search_form(dialog);
    if (!view)
        return {};
    std::array<std::uint8_t, search_text_size> text;
    text.fill(' ');
    (void)FMGetFieldText(*view, find_text_fields::strn, text);
    // The string must be a copy, because the buffer it is read from ends with this function.
    return std::string(text_of(text));
}

// Null when the key number lies outside the list, as with key 1 and no keys loaded. The pointer
// leads into the state's vector and holds only until the keys are loaded again.
const SearchKeyDesc* chosen_key(DialogObject& dialog) {
    FindState& state = dialog.state<FindState>();
    const int key = dialog.data<FindWindowData>().key.get();
    if (key < 1 || key > static_cast<int>(state.keys.size()))
        return nullptr;
    return &state.keys[static_cast<std::size_t>(key - 1)];
}

ListRowProc key_name_rows(std::weak_ptr<DialogObject> owner) {
    // The weak reference keeps the row procedure from holding its dialog alive. Once the dialog is
    // gone, the row's text is left as it came.
    return [owner](ListCall& call) {
        const std::shared_ptr<DialogObject> dialog = owner.lock();
        if (dialog && call.selector == ListSelector::Row)
            call.text = draw_key_name_row(dialog->state<FindState>().keys, call.row);
        return ListAnswer::DrawText;
    };
}

} // namespace

/// An article's code typed as digits becomes the EAN-13 code that the company's bar codes carry, where it wants it.
bool completes_article_code(FourCharCode archive, int key, ByteSpan value) {
    // Key 1 is the articles' first index; a code typed for another index or archive is left as
    // typed.
    if (archive != "DBMG"_cc || key != 1 || !has(session().status.scanner.get(), ScannerFlags::ArticleCode))
        return false;
    Text<16> code;
    code = text_of(value).substr(0, 16);
    // Text beyond the 16th byte means that this is no article code, and cutting it would search
    // for something else. The minimum keeps substr within a value shorter than 16 bytes, where a
    // larger start would throw.
    if (!without_trailing_blanks(text_of(value).substr(std::min<std::size_t>(16, value.size()))).empty() ||
        !complete_ean13_if_numeric(code))
        return false;
    // In a value of 40 bytes the code takes the first 16 and the other 24 are blank; a value
    // shorter than 16 takes only what fits.
    const std::size_t length = std::min(value.size(), sizeof code);
    std::ranges::fill(value, ' ');
    std::memcpy(value.data(), &code, length);
    return true;
}

namespace {

FieldProc find_field_proc(std::weak_ptr<DialogObject> owner) {
    return [owner](FieldCall& call) -> ErrorCode {
        const std::shared_ptr<DialogObject> dialog = owner.lock();
        if (!dialog || call.code != "STRN"_cc || call.n <= 0)
            return ok;
        // The search itself is not run from the field procedure. It is only asked for here, and
        // the next WIdle clears the request and calls run_search.
        FindState& state = dialog->state<FindState>();
        const bool completed =
            completes_article_code(state.archive, dialog->data<FindWindowData>().key.get(), call.value);
        // A text typed and entered is searched for at once. Only a change reaches here, so the caret that goes back
        // to the field after a search that found nothing asks for no second one.
        if (!without_trailing_blanks(text_of(call.value)).empty())
            state.automatic = FindState::automatic_search;
        // The form is told to draw the field again only when the value was changed here, so that
        // the completed code shows.
        return completed ? ErrorCode(field_answer::rerender) : ErrorCode(ok);
    };
}

void layout_find_window(DialogObject& dialog) {
    FindState& state = dialog.state<FindState>();
    std::optional<FourCharCode> given;
    hand_over().take(given);
    // When nothing was handed over the archive is None; run_search then does nothing unless a
    // description is found for that code.
    state.archive = given.value_or(FourCharCode::None);
    auto& data = dialog.data<FindWindowData>();
    // A failure is told, but the window still opens, with the keys that were read before it.
    if (const ErrorCode loaded = load_search_keys(state.archive, state.keys); loaded.failed())
        report_error(loaded, "SOME"_cc, code_to_text(state.archive));
    // A negative answer means that there is no query: the conditions button is then disabled and
    // searches go by key alone.
    state.has_query = sel_create_query(find_code, state.archive) >= 0;
    data.mode = static_cast<std::int32_t>(KeySearchMode::BeginsWith);
    data.key = 1;
    // The customer edition looks articles up by their alternative code first.
    if (state.archive == "DBMG"_cc && is_customer_edition() && state.keys.size() >= 5)
        data.key = 5;
    data.key_count = static_cast<std::int32_t>(state.keys.size());
    data.keyl.row_count = static_cast<std::int32_t>(state.keys.size());
    // Without keys no row is selected, although the key number stays 1; chosen_key answers null
    // for it.
    data.keyl.selected_row = state.keys.empty() ? 0 : data.key.get();
    data.modo.entry = 1;
    WMSetListRowProc(dialog, "KEYL"_cc, key_name_rows(dialog.weak_from_this()));
    WMSetFormFieldProc(dialog, "FM01"_cc, find_field_proc(dialog.weak_from_this()));
}

// Runs at each idle call, so the window follows conditions set or removed in their editor. While
// there are conditions, the index and the mode are disabled, because run_search then ignores both.
void show_conditions_state(DialogObject& dialog) {
    FindState& state = dialog.state<FindState>();
    ByteVector packed;
    const bool has_conditions = state.has_query && !sel_pack_conditions(find_code, packed).empty();
    Item(dialog, "ACTI"_cc).show(has_conditions);
    Item(dialog, "KEYL"_cc).enable(!has_conditions);
    Item(dialog, "MODO"_cc).enable(!has_conditions);
}

/// Several records become the list's selection, on the index searched.
void show_found_selection(ArchiveDesc& archive, int key, std::vector<RecordSpec> found) {
    reset_list_index(archive, key);
    // The count must be taken before the vector is moved into the list, after which its size can
    // no longer be relied on.
    const int count = static_cast<int>(found.size());
    archive.list.selection = std::move(found);
    archive.list.list_count = count;
    archive.list.list_position = 1;
    show_selection_counts(archive, count, 1);
}

// Searches by the conditions if there are any, else by the typed text on the chosen key. Records
// found go to the archive's list and the window closes; with none found, or after a failure, the
// window stays open.
void run_search(DialogObject& dialog) {
    FindState& state = dialog.state<FindState>();
    auto& data = dialog.data<FindWindowData>();
    ArchiveDesc* archive = find_archive_desc(state.archive);
    if (!archive || state.searching)
        return;
    state.searching = true;
    std::vector<RecordSpec> found;
    ByteVector packed;
    ErrorCode result = 0;
    // Conditions win over a typed text, which is then not read at all.
    if (state.has_query && !sel_pack_conditions(find_code, packed).empty()) {
        result = find_records_by_key(
            {.archive = state.archive, .mode = KeySearchMode::Conditions, .text = text_of(packed)}, found);
    } else if (const SearchKeyDesc* key = chosen_key(dialog)) {
        const std::string text = search_text(dialog);
        result = find_records_by_key({.archive = state.archive,
                                      .key_number = data.key.get(),
                                      .key = *key,
                                      .mode = static_cast<KeySearchMode>(data.mode.get()),
                                      .text = text},
                                     found);
    }
    state.searching = false;
    // A failure has been told; the window stays as it was.
    if (result.failed())
        return;
    // This is also reached when no key is chosen, since the result is then still 0. The pending
    // request is dropped and the caret goes back to the text for another try.
    if (found.empty()) {
        SHBeep();
        state.automatic = 0;
        Item(dialog, "FM01"_cc).accept(find_text_fields::strn);
        return;
    }
    // Done only once there is something to show, so a search that fails or finds nothing never
    // gets as far as touching the list.
    drop_selection_records(*archive);
    // A single record is gone to by a posted request instead of becoming a selection of one.
    if (found.size() == 1)
        post_go_to_record(archive->code, data.key.get(), found.front());
    else
        show_found_selection(*archive, data.key.get(), std::move(found));
    dialog.request_close();
}

void choose_mode(DialogObject& dialog, int entry) {
    auto& data = dialog.data<FindWindowData>();
    data.mode = static_cast<std::int32_t>(search_mode_of_entry(entry));
}

void apply_chosen_key(DialogObject& dialog, bool force) {
    FindState& state = dialog.state<FindState>();
    // Key numbers start at 1, so -1 differs from each of them and apply_search_key sets the text
    // field up even for the key already applied.
    if (force)
        state.applied_key = -1;
    auto& data = dialog.data<FindWindowData>();
    if (const SearchKeyDesc* desc = chosen_key(dialog))
        data.mode = static_cast<std::int32_t>(apply_search_key(dialog, *desc, data.key.get(), state.applied_key));
}

void set_window_title(DialogObject& dialog, FourCharCode archive) {
    // The archive's name is added to the title that is there, so a second call would add it twice;
    // the caller makes it on the first WSet only.
    WMSetTitle(dialog.window, WMGetTitle(dialog.window) + program_text(archive));
}

ErrorCode find_window_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WLayout) {
        layout_find_window(dialog);
        return ok;
    }
    FindState& state = dialog.state<FindState>();
    auto& data = dialog.data<FindWindowData>();
    switch (event.operation) {
        case WSet:
            // WSet can come more than once. Only the first one sets the title and applies the key,
            // as applying it by force again would wipe the typed text.
            if (!state.menus) {
                state.menus.emplace();
                if (ArchiveDesc* archive = find_archive_desc(state.archive))
                    set_window_title(dialog, archive->code);
                Item(dialog, "buts"_cc).enable_button(MoreOptions, state.has_query);
                apply_chosen_key(dialog, true);
            }
            return ok;
        case WIdle:
            show_conditions_state(dialog);
            if (state.automatic == FindState::automatic_search) {
                // Cleared before the search, so that one request makes one search even when it
                // fails and the window stays open.
                state.automatic = 0;
                run_search(dialog);
            }
            return ok;
        case WClose:
            save_window_rect(windows::find_window, event.window);
            if (state.has_query)
                (void)sel_delete_query(find_code);
            // Keeps a later idle or close from using the query that was just deleted.
            state.has_query = false;
            state.menus.reset();
            return ok;
        default: break;
    }
    // A change that leaves no row selected keeps the former key.
    if (event.changed("KEYL"_cc) && data.keyl.selected_row.get() >= 1) {
        data.key = data.keyl.selected_row.get();
        // Without force, choosing the current row again leaves the typed text in place, but the
        // mode returns to the key's preferred one.
        apply_chosen_key(dialog, false);
    } else if (event.changed("MODO"_cc)) {
        choose_mode(dialog, data.modo.entry);
    } else if (event.pressed("buts"_cc, MoreOptions) && state.has_query) {
        sel_open_editor(find_code);
    } else if (event.pressed("buts"_cc, Cancel)) {
        dialog.request_close();
    } else if (event.pressed("buts"_cc, Find) && WMGetSelection(dialog) <= 0) {
        // Drops a request that entering the text may have left, or the next idle call would repeat
        // this search.
        state.automatic = 0;
        run_search(dialog);
    }
    return ok;
}

} // namespace

SearchKeyDesc search_key_from_item(std::string_view text) {
    SearchKeyDesc key;
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    // "!3b5Codice" gives modes 3, edit format 257, flags 5 and the name "Codice". If the mark or
    // either digit is missing, the whole text is the name and the other fields keep their
    // defaults.
    if (text.size() >= 4 && text[0] == '!' && is_digit(text[1]) && is_digit(text[3])) {
        key.modes = static_cast<std::uint16_t>(text[1] - '0');
        key.edit_format = edit_format_of(text[2]);
        key.flags = static_cast<std::uint16_t>(text[3] - '0');
        text.remove_prefix(4);
    }
    key.name = std::string(text);
    return key;
}

// Reads the archive's list of indexes and ties each to its record field. The vector is emptied
// first; a failure within the loop leaves the keys read up to then.
ErrorCode load_search_keys(FourCharCode archive, std::vector<SearchKeyDesc>& keys) {
    keys.clear();
    ListRef list;
    // The list's code is "KS" with what follows the first two letters of the archive's: DBMG gives
    // KSMG.
    const FourCharCode id = code_from_text("KS" + code_to_text(archive).substr(2));
    if (!data_dictionary().file.is_open())
        return ER_NOT_FOUND;
    TRY(TXLoadListResource(list, data_dictionary().file, item_list_type, id));
    const std::optional<ArchiveLayout> layout = load_archive_layout(archive);
    if (!layout)
        return ER_NOT_FOUND;
    // A negative count is treated as an empty list.
    const int count = std::max(TXListRefCount(list).value(), 0);
    for (int number = 1; number <= count; ++number) {
        ResourceId field;
        std::string text;
        TRY(TXListRefGetId(list, number, field));
        TRY(TXListRefGetText(list, number, text));
        SearchKeyDesc key = search_key_from_item(text);
        // The open items are searched by their account's code, which their second index begins with.
        const FourCharCode code = field.code() == "PAS2"_cc ? "PASA"_cc : field.code();
        // A place of the list that names no field of the record keeps its number, and finds nothing.
        if (!field.is_code() || FVFindField(layout->fields, code, &key.key_field).failed()) {
            key.modes = 0;
            key.key_field = {};
        }
        // Each item is added, even one without a field, because its place in the list is the key
        // number passed to the database; leaving one out would shift those after it.
        keys.push_back(std::move(key));
    }
    return ok;
}

std::string draw_key_name_row(const std::vector<SearchKeyDesc>& keys, int row) {
    if (row < 1 || row > static_cast<int>(keys.size()))
        return {};
    return " " + keys[static_cast<std::size_t>(row - 1)].name;
}

// The inverse of search_mode_of_entry: entries count from 1, so the second mode of the table is
// entry 2. A mode outside the table stands for itself as a number, and the other function turns it
// back the same way.
int entry_of_search_mode(KeySearchMode mode) {
    const auto found = std::ranges::find(popup_search_modes, mode);
    return found == std::end(popup_search_modes) ? static_cast<int>(mode)
                                                 : static_cast<int>(found - std::begin(popup_search_modes)) + 1;
}

KeySearchMode search_mode_of_entry(int entry) {
    return entry >= 1 && entry <= static_cast<int>(std::size(popup_search_modes))
               ? popup_search_modes[static_cast<std::size_t>(entry - 1)]
               : static_cast<KeySearchMode>(entry);
}

// Sets the pop-up and the text field for a key and returns the mode now shown, which the caller
// must store. The applied key number belongs to the caller and is updated here.
KeySearchMode apply_search_key(DialogObject& dialog, const SearchKeyDesc& key, int key_number, int& applied_key) {
    // The mask is built from the pop-up's entry numbers, which need not match the bits in the
    // key's modes.
    std::uint32_t enabled = 0;
    for (const KeySearchMode mode : popup_search_modes)
        if ((key.modes & static_cast<int>(mode)) != 0)
            enabled |= mask_of(entry_of_search_mode(mode));
    Item(dialog, "MODO"_cc).enable_only(enabled);
    using enum KeySearchMode;
    const bool contains_first_choice = (program_prefs().feature_flags.get() & contains_first) != 0;
    const KeySearchMode mode = contains_first_choice ? first_allowed(key.modes, {Contains, BeginsWith, Equals})
                                                     : first_allowed(key.modes, {BeginsWith, Equals, Contains});
    Item(dialog, "MODO"_cc).set(entry_of_search_mode(mode));
    // The text is emptied only on a change of key, since what was typed for one format may not
    // suit another.
    if (key_number != applied_key) {
        if (FormView* view = search_form(dialog)) {
            // Editing ends before the format and text are replaced, and begins again once both are
            // set.
            Item(dialog, "FM01"_cc).end_accept();
            (void)FMSetFieldEdit(*view, "STRN"_cc, static_cast<std::uint16_t>(key.edit_format));
            (void)FMSetFieldText(*view, "STRN"_cc, std::string_view());
            Item(dialog, "FM01"_cc).accept("STRN"_cc);
        }
        applied_key = key_number;
    }
    return mode;
}

// The shared way into every search here. Returns the number of records found, 0 for none, or an
// error that has already been reported, so callers need not tell it again.
ErrorCode find_records_by_key(const KeySearch& search, std::vector<RecordSpec>& found) {
    found.clear();
    const DeclaredSearch declared;
    KeySearchMode mode = search.mode;
    // This flag overrides the mode asked for, even Equals, but never a search by conditions.
    if (mode != KeySearchMode::Conditions && (search.key.flags & SearchKeyDesc::forced_begins_with) != 0)
        mode = KeySearchMode::BeginsWith;
    const std::string_view text = search.exact_length ? search.text : without_trailing_blanks(search.text);
    // An empty text would match every key as a beginning, so it finds nothing instead.
    if (text.empty())
        return 0;
    ErrorCode result = 0;
    switch (mode) {
        case KeySearchMode::Conditions: result = QRMFindFromSD(search.archive, bytes_of(text), found); break;
        case KeySearchMode::BeginsWith:
        case KeySearchMode::Equals:
        case KeySearchMode::Contains: result = search_by_key(search, mode, text, found); break;
        default: result = ER_PARAM; break;
    }
    // Both codes only say that there was no match or no more of them, so they are not reported as
    // failures.
    if (result == ER_NO_KEY || result == ER_END_OF_SCAN)
        result = 0;
    if (result.failed()) {
        // Records gathered before the failure are dropped, so an error never comes with a partial
        // result.
        found.clear();
        return search_failed(search, result);
    }
    return static_cast<std::int32_t>(found.size());
}

// The code is handed over together with the call that opens the window, because the window's
// layout takes it from the channel.
void open_find_window(ArchiveDesc& archive) {
    (void)hand_over().hand(archive.code, [] { return open_layout_window(members::find, windows::find_window); });
}

void add_find_window_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(find_window_slot, "find_window_proc", find_window_proc);
}
