// The new-company wizard's window, for the start-up of a program that has no database yet and for the command NUAR.
#pragma once

#include "framework/ui/members/procedure_table.h"

#include <filesystem>
#include <functional>

void add_wizard_procedures(ProcedureTable& procedures);

/// Opens the window, or brings it to the front.
void open_setup_wizard();

/// What opens the archive that the wizard has made, as if it had been chosen; the shell sets it at start.
void set_wizard_database_opener(std::function<ErrorCode(const std::filesystem::path&)> opener);
