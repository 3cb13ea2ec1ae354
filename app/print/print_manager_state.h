// What the print manager's files share: the state kept for the whole program, the job's first error, and the Z line.
#pragma once

#include "app/print/print_job.h"

namespace print_manager {

/// Installed once at start (PMInit, PMSetItemTextServices) and read by every job.
struct ManagerState {
    SDTree* pictures = nullptr;
    ItemProcedure item_procedure;
    ItemTextServices services;
};

ManagerState& state();

/// Keeps a failure as the job's first error, unless one is kept already; returns the result.
ErrorCode record(PrintContext& job, ErrorCode result);
void note(PrintContext& job, ErrorCode result);

/// The band that strikes out the rest of the page: the printable rectangle below the last band, with one Z line item.
PrintBand z_line_band(PrintContext& job);

} // namespace print_manager
