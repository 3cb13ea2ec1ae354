// What the list windows, the record windows, the find window, the lookups and the notes window of the archives share:
// the program-wide state they keep, the messages they send each other, and the calls each makes into another.
#pragma once

#include "app/archives/archive_decl.h"
#include "app/shell/archive_desc.h"
#include "database/types.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/bytes.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DialogObject;
class FormView;

/// The messages that a list window, a lookup or a business procedure sends to an archive's record window member; the
/// descriptor travels as the message's data.
enum class RecordCommand : int {
    New = 1024,             ///< a blank new record
    ShowListRow = 1025,     ///< the record at the descriptor's list position
    ShowRecord = 1026,      ///< the record whose id is the value
    NewFromTemplate = 1027, ///< a new record from the stored template, in template mode
};

/// What the lookups read when they open: who asked and for which archives.
/// Why a lookup opens: to give a code to the field that asked, or to browse the archive from a record window's
/// element list button.
enum class LookupMode : int { FillField = 0, Browse = 1 };

struct SearchListRequest {
    std::array<FourCharCode, 4> archives{};
    int count = 0;
    LookupMode mode = LookupMode::FillField;
    FormView* form = nullptr; ///< whose field asked, to be given the code chosen; null from the element list button
    std::string text;         ///< for the open items, the 12-character account whose items are listed
};

/// The program-wide state of the archive windows.
struct ArchiveWindowsState {
    FourCharCode active_archive = FourCharCode::None; ///< of the active list or record window
    bool second_currency = false;                     ///< amounts shown in the second currency
    ArchiveDesc* notes_archive = nullptr;             ///< whose notes the notes window shows
    SearchListRequest search_list;

    // What the diagnostics window shows of the last record shown
    RecordId shown_record_id = 0;
    int shown_rows_read = 0;
    int shown_rows_declared = 0;
    FourCharCode shown_archive = FourCharCode::None;
};
ArchiveWindowsState& archive_windows();

// ---- The list window (list_window.cpp, list_rows.cpp) ----

/// Brings the record window or the list window forward (-1), or opens the list; 0 without any right or layout.
int open_archive_list_window(int list_member, int list_layout, int record_member);
/// Opens the archive's record window, or brings it forward.
int open_archive_window(ArchiveDesc& archive);
/// Shows the record with exactly that key: -1 when shown, 0 when not found or no window opens.
int open_archive_record_by_key(FourCharCode archive, int index, ByteView key);
int open_archive_record_by_spec(ArchiveDesc& archive, int index, const RecordSpec& spec);

/// Sends the record window member one of its commands, when it is open: the record id is the message's first
/// argument and the descriptor its second.
void send_record_command(ArchiveDesc& archive, RecordCommand command, RecordId id = 0);
/// What the find window and the lookups ask for, from inside their own events: the record is shown in its list and
/// record windows at the next idle step, if the session still has the archive then.
void post_go_to_record(FourCharCode archive, int index, const RecordSpec& spec);

/// The list's index; drops the selection and recounts when anything changed.
void reset_list_index(ArchiveDesc& archive, int index);
/// Fresh counts from the server into the descriptor and the list window's texts (a no-op with no list window open).
void show_list_counters(ArchiveDesc& archive);
/// The rows shown, their count texts and block 1 (a selection) or 2 (the whole index) of the list's controls.
void show_selection_counts(ArchiveDesc& archive, int rows, int block);
/// "Trova Tutti": back to the whole index.
void clear_list_selection(ArchiveDesc& archive);
/// Selects the row in the list window's `INDX`, and makes it the list position.
void select_list_row(ArchiveDesc& archive, int row);
/// The title of the layout, " - " and the company's name (or the company label for an archive shared by all).
void set_list_window_title(WindowId window, ArchiveDesc& archive);

/// The selection's records, loaded to be sorted by a column.
ErrorCode load_selection_records(ArchiveDesc& archive);
void drop_selection_records(ArchiveDesc& archive);

/// The text of a list row from the shown columns and a record; its length. `deleted` tells whether the record is
/// marked deleted. The lookups take slices of it.
int format_list_row_text(std::string& text, ArchiveDesc& archive, ByteView record, bool& deleted);

// ---- The record window (record_window.cpp, row_pages.cpp, record_templates.cpp) ----

/// -1 no descriptor, 0 a stored record, 1 a new record, 2 a new record made by duplication.
int get_record_state(FourCharCode archive);
namespace record_state {
inline constexpr int no_archive = -1;
inline constexpr int stored = 0;
inline constexpr int new_record = 1;
inline constexpr int duplicate = 2;
} // namespace record_state
/// -1 when the caller may go on (the changes were dropped, or there were none), 0 when the user keeps them.
int confirm_discard_changes(WindowId window, DialogObject& dialog, ArchiveDesc& archive, FourCharCode question);
/// What `save_archive_form` answers for an archive that has no descriptor.
inline constexpr ErrorCode ER_NO_ARCHIVE_DESC = -9999;
/// The default save of a form's field procedure, a check; `ER_NO_ARCHIVE_DESC` without a descriptor. `warnings` gets
/// every warning that the check raised.
ErrorCode save_archive_form(WindowId window, DialogObject& dialog, FourCharCode archive,
                            std::vector<ErrorCode>* warnings = nullptr);
/// The shown values become a new record, without notes or deletion mark.
void duplicate_record(ArchiveDesc& archive, WindowId window, DialogObject& dialog);

// ---- The archive declarations and the tables (archive_decl.cpp, tables_handler.cpp) ----

/// The columns of a list that has none saved; empty for an archive that nobody declared.
std::span<const FourCharCode> default_list_columns(FourCharCode archive);
// ---- The column chooser and the find window (column_chooser.cpp, column_cache.cpp, find_window.cpp) ----

/// At login: the descriptor's columns from the column cache. An archive that the cache does not know yet gets its
/// default columns, and an entry in the cache.
void restore_list_columns(ArchiveDesc& archive);
/// At logout, before the first save_list_columns: the columns of the logged-in archives are stored anew.
void begin_saving_list_columns();
/// At logout: the descriptor's columns go back to the cache, and the descriptor keeps none.
void save_list_columns(ArchiveDesc& archive);

/// The list's "FIEL" button: the chooser of its columns.
void open_column_chooser(ArchiveDesc& archive);
/// The list's "Trova" button.
void open_find_window(ArchiveDesc& archive);

/// How a search compares the text with the key.
enum class KeySearchMode : int {
    Conditions = -1, ///< the text is a block of packed conditions
    BeginsWith = 1,
    Equals = 2,
    Contains = 4,
};

/// The modes as the pop-up `MODO` offers them: its entry n (from 1) is mode n - 1 of this list.
inline constexpr KeySearchMode popup_search_modes[] = {KeySearchMode::BeginsWith, KeySearchMode::Equals,
                                                       KeySearchMode::Contains};
/// The pop-up's entry of a mode, and the mode of an entry; a value outside the list passes as it stands.
int entry_of_search_mode(KeySearchMode mode);
KeySearchMode search_mode_of_entry(int entry);

/// One index of an archive, as the find window and the lookups search it.
struct SearchKeyDesc {
    std::uint32_t edit_format = 0; ///< of the search field
    std::uint16_t modes = 7;       ///< a mask of the KeySearchMode values that it allows
    FormField key_field{};         ///< its first field; its size is the length of an exact key
    std::uint16_t flags = 0;       ///< forced_begins_with
    std::string name;              ///< as the list of indexes shows it
    static constexpr std::uint16_t forced_begins_with = 0x1;
};

/// The archive's indexes from the dictionary's index list, one for each; ER_NOT_FOUND when it has none.
ErrorCode load_search_keys(FourCharCode archive, std::vector<SearchKeyDesc>& keys);

struct KeySearch {
    FourCharCode archive = FourCharCode::None;
    int key_number = 1;
    SearchKeyDesc key;
    KeySearchMode mode = KeySearchMode::BeginsWith;
    std::string_view text;     ///< Windows-1252, or the packed conditions
    bool exact_length = false; ///< otherwise trailing blanks are dropped
};
/// The records found, in the order of the index, and their count: 0 when none matches or the text is empty. A failure
/// of the database has been reported, and is returned.
ErrorCode find_records_by_key(const KeySearch& search, std::vector<RecordSpec>& found);

/// The row of the list of indexes: the index's name.
std::string draw_key_name_row(const std::vector<SearchKeyDesc>& keys, int row);
/// Offers in the pop-up `MODO` the modes that the index allows and chooses the first; when the index is not the one
/// last applied, the search field `STRN` of the form `FM01` takes its edit format and is emptied. Returns the mode,
/// and `applied_key` becomes the index.
KeySearchMode apply_search_key(DialogObject& dialog, const SearchKeyDesc& key, int key_number, int& applied_key);

// ---- The lookups (lookups.cpp) and the notes window and sub-dialogs (notes_window.cpp, sub_dialogs.cpp) ----

/// One value that a lookup writes into its calling field, from the chosen record: a field of the archive's record by
/// its name, at `width` characters (a text at its own size when 0).
struct LookupPart {
    std::string_view field;
    int width = 0;
};
/// Which fields of its records a lookup on the archive gives, one after the other. Without a registration it gives the
/// field named `code`, or else the first column of the row as the list draws it.
void register_lookup_result(FourCharCode archive, std::vector<LookupPart> parts);

/// Fills the search-list request for a calling form and opens the table lookup (kind 3 fields) or the archive lookup.
int open_field_lookup(FormView& form, std::span<const FourCharCode> archives, bool table);

/// The windows through which an archive's handler asks the user for a value.
enum class SubDialog { DescriptionRows, DescriptionText, Kit, BaseHeight, ReceiptInvoice };
/// Sets the sub-dialog descriptor and opens the dialog; the handler hears selector 18 or 24 with the dialog's code.
int open_sub_dialog(ArchiveDesc& archive, SubDialog dialog);
/// The code that the handler hears with the result of each: `DESC`, `HMKT`, `SAMU`, `FASC`.
FourCharCode sub_dialog_code(SubDialog dialog);

/// For callers that hold the record window's procedures by address: collect_record_form.
ErrorCode collect_record_form_entry(ArchiveDesc& archive, WindowId window, DialogObject& dialog);
