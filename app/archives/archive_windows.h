// What the list windows, the record windows, the find window, the lookups and the notes window of the archives share:
// the program-wide state they keep, the messages they send each other, and the calls each makes into another.
#pragma once

#include "app/shell/archive_desc.h"
#include "database/types.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/bytes.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class DialogObject;

/// The messages that a list window, a lookup or a business procedure sends to an archive's record window member; the
/// descriptor travels as the message's data.
enum class RecordCommand : int {
    New = 1024,             ///< a blank new record
    ShowListRow = 1025,     ///< the record at the descriptor's list position
    ShowRecord = 1026,      ///< the record whose id is the value
    NewFromTemplate = 1027, ///< a new record from the stored template, in template mode
};

/// What the lookups read when they open: who asked and for which archives.
struct SearchListRequest {
    std::array<FourCharCode, 4> archives{};
    int count = 0;
    int mode = 0; ///< 1 opened from a record window's element list button
    /// The form whose current field receives the chosen code; none when browsing.
    std::weak_ptr<DialogObject> caller;
    FourCharCode caller_form = FourCharCode::None;
    /// The account whose open items `LIPA` lists, blank-filled.
    std::array<char, 12> account{};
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

/// The archive that a list or record window's member code names (`FMCF`, `KOCF`, `MXCF` give `DBCF`); None when it
/// names none.
FourCharCode archive_of_window_code(FourCharCode code);

/// Brings the record window or the list window forward (-1), or opens the list; 0 without any right or layout.
int open_archive_list_window(int list_member, int list_layout, int record_member);
/// Opens the archive's record window, or brings it forward.
int open_archive_window(ArchiveDesc& archive);
/// Shows the record with exactly that key: -1 when shown, 0 when not found or no window opens.
int open_archive_record_by_key(FourCharCode archive, int index, ByteView key);
int open_archive_record_by_spec(ArchiveDesc& archive, int index, const RecordSpec& spec);

/// Sends the record window member one of its commands.
void send_record_command(ArchiveDesc& archive, RecordCommand command, RecordId id = 0);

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
/// -1 when the caller may go on (the changes were dropped, or there were none), 0 when the user keeps them.
int confirm_discard_changes(WindowId window, DialogObject& dialog, ArchiveDesc& archive, FourCharCode question);
/// The default save of a form's field procedure; -9999 without a descriptor.
ErrorCode save_archive_form(WindowId window, DialogObject& dialog, FourCharCode archive);
/// The shown values become a new record, without notes or deletion mark.
void duplicate_record(ArchiveDesc& archive, WindowId window, DialogObject& dialog);
/// The first page into the record, then the handler completes it (selector 7).
ErrorCode collect_record_form(ArchiveDesc& archive, WindowId window, DialogObject& dialog);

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
/// For tests.
void clear_lookup_results();

/// Fills the search-list request for a calling form and opens the table lookup (kind 3 fields) or the archive lookup.
int open_field_lookup(DialogObject& caller, FourCharCode form, std::span<const FourCharCode> archives, bool table);

/// The windows through which an archive's handler asks the user for a value.
enum class SubDialog { DescriptionRows, DescriptionText, Kit, BaseHeight, ReceiptInvoice };
/// Sets the sub-dialog descriptor and opens the dialog; the handler hears selector 18 or 24 with the dialog's code.
int open_sub_dialog(ArchiveDesc& archive, SubDialog dialog);
/// The code that the handler hears with the result of each: `DESC`, `HMKT`, `SAMU`, `FASC`.
FourCharCode sub_dialog_code(SubDialog dialog);

/// For callers that hold the record window's procedures by address: collect_record_form.
ErrorCode collect_record_form_entry(ArchiveDesc& archive, WindowId window, DialogObject& dialog);
