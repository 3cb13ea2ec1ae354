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
    FourCharCode extra = FourCharCode::None; ///< None when the layout has none
};
TableListBands table_list_bands(FourCharCode table);

/// A table that prints more than its detail band for a record: it gets the print, the band's record as filled from
/// the table's record, and the record itself, and prints the row band itself when it wants it. False stops the print
/// (the user has cancelled).
struct TableRowContext {
    ReportPrint& print;
    const TableListBands& bands;
    ConstRecordDescriptor record;
};
using TableRowPrinter = std::function<bool(TableRowContext& row)>;
void register_table_row_printer(FourCharCode table, TableRowPrinter printer);

/// "Stampa" of a table's list: every row of the list, in the list's order, each record's fields copied by code into
/// the detail band. A record that cannot be read is told about and left out.
PrintOutcome print_table_list(ArchiveDesc& archive);

/// Installs these prints in the windows that offer them.
void register_window_prints();
