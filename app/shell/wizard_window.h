// The new-company wizard's window, for the start-up of a program that has no database yet and for the command NUAR.
#pragma once

#include "database/location.h"
#include "framework/ui/members/procedure_table.h"

#include <cstdint>
#include <functional>

void add_wizard_procedures(ProcedureTable& procedures);

enum class WizardMode {
    NewArchive, ///< all the pages, for NUAR and a start with no database
    AddCompany, ///< pages 4 to 8, for AGAZ, on the open database; the caller has checked the user's right
};

/// Opens the window, or brings it to the front.
void open_setup_wizard(WizardMode mode = WizardMode::NewArchive);

/// What the wizard asks of the shell once it has made an archive; the shell sets them at start. Any may be missing.
struct WizardServices {
    /// Stores the enabled-modules word in the preferences, and shows the menus of those modules.
    std::function<ErrorCode(std::uint32_t modules)> keep_modules;
    /// Opens the archive as if it had been chosen.
    std::function<ErrorCode(const db::Location& location)> open_database;
    /// Makes the company just added to the open database the current one.
    std::function<ErrorCode(int company)> switch_to_company;
};
void set_wizard_services(WizardServices services);
