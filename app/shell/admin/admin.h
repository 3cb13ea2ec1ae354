// The administrator's tools: the prints of the activity and administrator journals, the connected workstations, and
// the diagnostics of a running workstation.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/members/procedure_table.h"

#include <cstdint>
#include <string>
#include <string_view>

class ProgramRegistry;
struct ClientSessionRecord;

void add_admin_procedures(ProcedureTable& procedures);
/// The commands JOUR, PRIE, PDPD, DBST, MGIC, BUGS and PDER, and the workstations list shown again after this
/// workstation has left the database on its own.
void register_admin(ProgramRegistry& registry);

/// Opens the connected-workstations window, or brings it to the front.
void open_workstations_window();
/// A row of its list, and the character that stands for a client's flags there.
std::string workstation_row_text(const ClientSessionRecord& client);
char workstation_flag_character(std::uint32_t flags);

/// The lines of the status dump, as they go into its file.
std::string db_status_text();

/// The status text of the catalogue and of the request sizes, in the program's folder.
ErrorCode dump_db_status();
ErrorCode magic_command();

/// Appends a line to the console, when it is open; with `timed` the time of day comes first.
void console_append_line(std::string_view text, bool timed);
inline void console_print(std::string_view text) { console_append_line(text, false); }
