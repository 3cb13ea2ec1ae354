// The menu commands that open the archives' and the tables' windows, with the configuration that two of them need.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <optional>
#include <vector>

class ProgramRegistry;

/// A menu command and the windows it opens.
struct ArchiveCommand {
    FourCharCode command;
    FourCharCode archive;
    int list_member;
    int list_layout;
    int record_member;
};

/// The command of each declared archive and each code table that names one: the numbers of the archive's declaration,
/// or of the table's settings row.
std::vector<ArchiveCommand> archive_commands();
std::optional<ArchiveCommand> find_archive_command(FourCharCode command);

/// -1 when a window is shown, 0 when it was refused or could not open.
int open_archive_command(const ArchiveCommand& command);

/// What keeps the archive's window from opening: msg::journal_codes_missing for journal entries, and
/// msg::document_codes_missing for fiscal documents, when the fixed codes name accounts, causals or a VAT code that
/// do not exist; ok otherwise. The fixed codes are read again, since another workstation may have changed them.
ErrorCode check_command_configuration(FourCharCode archive);

/// Opens the list of a code table with the numbers of its settings row, as its command would; 0 for a code without.
int open_table_list_window(FourCharCode table);
int open_tbxf_window();
int open_users_window();

/// Registers the command of every archive whose handler and first form are registered, so that only those appear in
/// the menus. Call it once every subsystem has registered its handlers.
void register_archive_commands(ProgramRegistry& registry);
