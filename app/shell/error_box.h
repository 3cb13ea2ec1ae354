// How the program reports a failure that has no message of its own: the error box, and the server's error log.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <string>
#include <string_view>

/// Takes the reports of every layer, unless a host already watches them (as tests do).
void install_error_box();

/// As report_error, for a failure that the database has kept already: it writes nothing in the database's error log.
void report_error_unjournalled(ErrorCode code, FourCharCode tag, std::string_view text);

/// What the error box says of a report: the number and its tag, the dictionary's explanation of them or, for one of
/// the program's own messages, its words, and the text.
std::string error_report_text(ErrorCode code, FourCharCode tag, std::string_view text, bool fatal);

/// The error box: the report and "Continua a Rischio" or "Esci dal Programma"; a fatal one has only the latter. True
/// when the program is to end. While one is open another shows nothing and gives false.
bool show_error_box(const std::string& message, bool fatal);

class ProcedureTable;
void add_error_box_procedures(ProcedureTable& procedures);
