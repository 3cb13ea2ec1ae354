// The new-company wizard's window, for the start-up of a program that has no database yet and for the command NUAR.
#pragma once

#include "database/location.h"
#include "framework/ui/members/procedure_table.h"

#include <functional>

void add_wizard_procedures(ProcedureTable& procedures);

enum class WizardMode {
    NewArchive, ///< all the pages, for NUAR and a start with no database
    AddCompany, ///< pages 4 to 8, for AGAZ, on the open database; the caller has checked the user's right
};

/// Opens the window, or brings it to the front.
void open_setup_wizard(WizardMode mode = WizardMode::NewArchive);

/// What opens the archive that the wizard has made, as if it had been chosen; the shell sets it at start.
void set_wizard_database_opener(std::function<ErrorCode(const db::Location&)> opener);
