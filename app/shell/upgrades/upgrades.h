// The conversions of stored data that an older program left: the upgrades at login, the recalculation of the euro
// halves of the amounts, and the copy of a company's settings to files and back.
#pragma once

#include "framework/runtime/error.h"

#include <cstdint>

class ProgramRegistry;

/// Runs at login each upgrade whose bit is still clear, each in a transaction of its own that also sets its bit. 0,
/// -1 when the user declined one (it is asked again at the next login), or a failure already shown.
ErrorCode run_data_upgrades();

/// What a recalculation did, as the box at its end tells.
struct EuroRecalculationOutcome {
    int rewritten = 0;
    int locked = 0; ///< held by another workstation, and left as they were
    int failed = 0; ///< whose write the database refused
};

/// `archives` has a bit for each entry of the window's list, from bit 0; `company` is -1 for every company, else the
/// index of one from 0. The session is on its company again afterwards.
EuroRecalculationOutcome recalc_euro(std::uint32_t archives, int company);

/// The commands DUMP and RDUM: the current company's record, status block and fixed codes as three files in the
/// program folder, and back. The restore checks all three files first and writes all three or none.
ErrorCode dump_company_settings();
ErrorCode restore_company_settings();

void register_upgrades(ProgramRegistry& registry);
