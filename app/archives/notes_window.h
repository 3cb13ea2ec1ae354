// The notes window of a record, which edits the notes that the record window writes with the record.
#pragma once

#include <string_view>

class ProcedureTable;
void add_notes_window_procedures(ProcedureTable& procedures);

struct ArchiveDesc;
/// Opens the notes window on the note of the record that the archive's window shows, or brings forward the one that
/// is open, which keeps its own.
int open_notes_window(ArchiveDesc& archive);

/// What the window shows of a note: the archive's name, the record's code and description, and the text.
struct NoteToPrint {
    std::string_view archive_name;
    std::string_view code;
    std::string_view description;
    std::string_view text;
};
