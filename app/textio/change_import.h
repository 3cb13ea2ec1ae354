// Replays a file of marked changes to several archives: each entry is a marker line ("#ADD", "#MOD" or "#DEL", the
// archive, the company) followed by the record in the archive's import template.
#pragma once

#include "app/exchange/line_source.h"
#include "app/textio/text_import.h"

enum class ChangeAction { Add, Modify, Delete, Other };

struct ChangeMarker {
    ChangeAction action = ChangeAction::Other;
    std::string marker; ///< the four characters as written
    FourCharCode archive = FourCharCode::None;
    int company = 0; ///< the index of the company, 0 for the first
};

/// msg::change_marker_malformed for a line that is not a well-formed marker line.
ErrorCode read_change_marker(const SourceLine& line, ChangeMarker& marker);

ImportTotals import_marked_changes(const FileSpec& input, const TextFieldProcedure& hook, const ImportFlags& flags);
