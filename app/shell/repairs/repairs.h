// The repairs of the maintenance menu, which put right stored records that refer to what is gone or hold a value
// worked out by an older rule, and the commands of the help menu.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/four_char_code.h"

#include <functional>
#include <string>
#include <string_view>

class ProgramRegistry;

/// What a repair did. A record that another workstation holds is left as it is and counted, so that the repair may be
/// run again once it is free; a write that fails is reported and the repair goes on.
struct RepairOutcome {
    int changed = 0;        ///< records written
    int locked = 0;         ///< records held elsewhere, left as they were
    int failed = 0;         ///< writes that failed
    ErrorCode stopped = ok; ///< the failure of a read that ended the walk
};

/// Called with the count of records read so far.
using RepairProgress = std::function<void(int read)>;

/// A stock movement's destination that names no customer or supplier becomes the movement's own party.
RepairOutcome clean_movement_destinations(const RepairProgress& progress = {});
/// A stock movement's delivery term that names no term of the table becomes blank.
RepairOutcome clean_movement_consignment_types(const RepairProgress& progress = {});
/// Every row of every cost-centre movement loses its asset or job code.
RepairOutcome clean_cost_centre_assets(const RepairProgress& progress = {});
/// Every row of the fiscal documents whose article has a commission category gets the rate of its markup.
RepairOutcome recalc_commissions(const RepairProgress& progress = {});

/// The lines of the check of the cost-centre movements: one for each side of a journal row whose account wants
/// cost-centre rows and has none. `line` and `go_on` answer false to stop.
ErrorCode find_missing_cost_centre_rows(const std::function<bool(std::string_view)>& line,
                                        const std::function<bool()>& go_on);
/// Prints them on the operation log.
void verify_cost_centre_movements();

/// Sets, or clears, the mark of two fiscal years open in the company's status.
ErrorCode force_fiscal_year_mode(bool two_years);
/// Stores today as the day of the last backup, where the exchange jobs need to know it.
void mark_backup_done();

enum class HelpKind { HowTo = 0, WhatIs = 1, WebSite = 2, SupportMail = 3 };

/// The link of a help page: "Come.html", the page of the window in front (its code, or None), else "CheCosa.html";
/// empty when the page is missing.
std::string help_page_link(HelpKind kind, FourCharCode window);
/// The address of the supplier's web site, as set; empty when none is.
std::string supplier_web_site();
/// Opens the page or the link; a failure beeps and says what could not be reached.
ErrorCode run_help_command(HelpKind kind);

/// COME and COSA always; HTTP and MAIL only when their address is set.
void register_help_commands();

void register_repairs(ProgramRegistry& registry);
