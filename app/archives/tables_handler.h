// The handler of every code table (the archives whose codes begin with TB) and of SYST: each table's windows and
// form, its field procedure, the key field that only a new element may change, and what a save refreshes.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/platform/window_id.h"
#include "framework/ui/forms/form_view.h"

#include <memory>
#include <optional>
#include <span>

class ArchiveSelectors;
class DialogObject;

/// A table's field procedure, as the form of its record window calls it.
using TableFieldProc = FieldProc;

/// What a table gets at login, and the command of the menu line that opens its list. Tables with record types show
/// the form `form + type` for each type.
struct TableSettings {
    FourCharCode code;
    FourCharCode command; ///< None for a table whose list another window or a command of its own opens
    std::string_view title;
    int list_member = 0; ///< 0: the table has no list
    int record_member = 0;
    int record_layout = 0;
    int form = 0;
    int sort_menu = 4510;
    int notes_key = -1;        ///< leading characters of the form's data that key the notes; 0 the number; -1 as built
    int import_key_length = 0; ///< of its longest code, which an imported record holds after its head
    int type_offset = -1;      ///< of the 16-bit type word in the record; -1 for a table without types
    int type_base = 0;         ///< the form of type t is type_base + t
    bool zero_type_is_one = false;
    bool tipo_at_start = false; ///< the type choice is the first byte of the window's data record, not byte 256
    Rect page_rect;
};

/// Null for a code that has no settings of its own; such a table still gets the common ones.
const TableSettings* find_table_settings(FourCharCode table);
std::span<const TableSettings> table_settings();

/// The window and dialog of a table's record window, looked up when asked for, so that none outlives its window.
struct TableWindowSlot {
    WindowId window = WindowId::None;
    DialogObject* dialog = nullptr;
};

/// The handler of every table: the selectors that all tables share, then those that the table registered of its own.
ErrorCode tables_archive_handler(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second);

/// The field procedure of a table for a record type (0 for any); a later registration replaces it.
void register_table_field_proc(FourCharCode table, int type, TableFieldProc procedure);
/// The moves between a table's record and its form that its record layout does not map. `load` is told whether the
/// record was read (ArchiveEvent::Load) or duplicated (ArchiveEvent::Duplicated).
struct TableRecordMoves {
    std::function<ErrorCode(ArchiveDesc&, ArchiveEvent event)> load;
    std::function<ErrorCode(ArchiveDesc&)> collect;
};
void register_table_record_moves(FourCharCode table, TableRecordMoves moves);
/// A table's own selectors, heard after the common ones (but for Describe, RecordType and FindKey, which only the
/// common ones answer); a failure of its own is the answer.
void register_table_events(FourCharCode table, std::shared_ptr<ArchiveSelectors> events);
/// Empty while the table's record window is closed.
TableWindowSlot table_window_slot(FourCharCode table);

/// The table's procedure for its current record type, or the one that accepts everything.
TableFieldProc table_field_proc(const ArchiveDesc& archive);
ErrorCode null_table_field_proc(FieldCall& call);
void install_table_field_proc(DialogObject& dialog, const ArchiveDesc& archive);
/// The first form page of a table with types follows its record type.
void set_table_page_form(ArchiveDesc& archive);
ErrorCode load_table_record(ArchiveDesc& archive, ArchiveEvent event);
ErrorCode collect_table_record(ArchiveDesc& archive);

/// Registers the handler of every table that has settings, and SYST.
void register_tables_handler();
