// What the lookup windows share: their buttons, the state a lookup window keeps while it is open, and the pieces
// that the table lookup and the archive lookup both use to show, search and choose rows.
#pragma once

#include "app/archives/lookups.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/controls/list_control.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/menus/menu_bar.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lookup_windows {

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

/// The calling form's current field: its size in the record, and its display length.
struct CallingField {
    DialogObject* dialog = nullptr;
    int size = 0;
    int display_length = 0;
};

bool browsing(const LookupState& state);
bool is_numbered_table(FourCharCode table);
std::string search_text(DialogObject& dialog, int length);
void put_caret_in_search(DialogObject& dialog, bool reset = false);
ArchiveDesc private_copy(const ArchiveDesc& archive);
int shown_rows(const ArchiveDesc& copy);

template <class LookupData>
void show_rows(DialogObject& dialog, int rows) {
    auto& list = dialog.data<LookupData>().list;
    list.row_count = rows;
    list.selected_row = rows > 0 ? 1 : 0;
    Item(dialog, "LIST"_cc).load();
    if (rows > 0)
        Item(dialog, "LIST"_cc).select(1);
}

void set_lookup_index(DialogObject& dialog, ArchiveDesc& copy, int index);
void set_lookup_filter(ArchiveDesc& copy, std::optional<std::vector<RecordSpec>> filter);
ListRowProc lookup_row_proc(DialogObject& dialog);
std::optional<RecordSpec> row_record(LookupState& state, int row);
int current_row(const ListData& list);
std::optional<std::string> chosen_text(LookupState& state, int row, int length);
CallingField calling_field(const LookupState& state);
void send_to_calling_field(const LookupState& state, std::string_view text);
void take_request(LookupState& state);
void add_new_record(FourCharCode code);
void copy_first_column(LookupState& state, int row);
void request_search_after_enter(FieldCall& call);

ErrorCode table_lookup_window_proc(const DialogEvent& event);
ErrorCode archive_lookup_window_proc(const DialogEvent& event);

} // namespace lookup_windows

void add_archive_lookup_procedures(ProcedureTable& procedures);
