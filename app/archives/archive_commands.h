// The menu commands that open the archives' and the tables' windows, with the configuration that two of them need.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <span>

struct CompanyFixedData;
struct SystemStatus;

/// A menu command and the windows it opens.
struct ArchiveCommand {
    FourCharCode command;
    FourCharCode archive;
    int list_member;
    int list_layout;
    int record_member;
};

std::span<const ArchiveCommand> archive_commands();
const ArchiveCommand* find_archive_command(FourCharCode command);

/// -1 when a window is shown, 0 when it was refused or could not open.
int open_archive_command(const ArchiveCommand& command);

/// ok when the accounts that every journal entry may post to exist; else msg::journal_codes_missing.
ErrorCode check_journal_configuration(const CompanyFixedData& fixed, const SystemStatus& status);
/// For a company with integrated accounting, also the accounts, causals and VAT code that documents post with; else
/// ok. Msg::document_codes_missing when one is missing.
ErrorCode check_document_configuration(const CompanyFixedData& fixed, const SystemStatus& status);

int open_tbxf_window();
int open_users_window();

/// Registers the command of every archive whose handler and first form are registered, so that only those appear in
/// the menus. Call it once every subsystem has registered its handlers.
void register_archive_commands();
