// What some windows print of what they show, without a report of their own: a record's note, and the whole of a table
// from its list window.
#pragma once

#include "app/archives/notes_window.h"
#include "app/print/print_state.h"
#include "app/shell/archive_desc.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ReportPrint;

/// The widest line of a printed note.
inline constexpr std::size_t note_line_width = 80;

/// A note's text as it prints, line by line: a carriage return (or a line feed) ends a line; a line that is full
/// loses the blank that follows it, or hands its last partial word on to the next line; a word longer than a line is
/// cut. The text ends at its first zero byte. Windows-1252.
std::vector<std::string> cut_note_lines(std::string_view text, std::size_t width = note_line_width);

/// Prints a note on the layout `LINO`: the header `HDNO` with the archive's name, the record's code and description
/// (cut to 30, 16 and 40 characters), then a detail band for each line.
PrintOutcome print_note(const NoteToPrint& note);

/// The layout and bands that print a table: by default the table's code, `HD`, `RO` and `FO` followed by its last two
/// letters.
struct TableListBands {
    FourCharCode layout = FourCharCode::None;
    FourCharCode header = FourCharCode::None;
    FourCharCode row = FourCharCode::None;
    FourCharCode extra = FourCharCode::None; ///< None for a table whose layout has no such band (TBTC)
};
TableListBands table_list_bands(FourCharCode table);

/// One record of a table as it prints: the band's record has been filled from the table's record by code.
struct TableRowContext {
    ReportPrint& print;
    const TableListBands& bands;
    ConstRecordDescriptor record;
};

/// What a table prints otherwise than a detail band for each record. Each part is optional.
struct TablePrintVariant {
    /// Before the print dialog, once the table's print is declared: questions to the user, say. False gives the print
    /// up.
    std::function<bool(ArchiveDesc& archive)> prepare;
    /// In place of the detail band of each record: prints the row band itself, when it wants it, and what follows.
    /// False when the user has cancelled.
    std::function<bool(TableRowContext& row)> row;
    /// In place of the walk over the records, once the header is filled.
    std::function<void(ReportPrint& print, ArchiveDesc& archive, const TableListBands& bands)> body;
};
void register_table_print_variant(FourCharCode table, TablePrintVariant variant);

/// "Stampa" of a table's list: every row of the list, in the list's order, each record's fields copied by code into
/// the detail band. Rows that cannot be read (another workstation has deleted them) are left out, and the user is told
/// once.
PrintOutcome print_table_list(ArchiveDesc& archive);
