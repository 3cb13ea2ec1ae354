// What the configuration windows share when they store the company's status block.
#pragma once

#include "framework/runtime/error.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"

/// Writes the company's SYST record from `status`, and makes it the session's copy once it is stored. The database
/// takes from it only what differs from the copy the session last read.
ErrorCode write_company_status(const SystemStatus& status);

/// The session's copies of the status blocks before a save, put back when the save fails.
class StatusBlocksBefore {
public:
    StatusBlocksBefore();
    /// After a failed save: what the server holds, or the copies as they were when it cannot be read.
    void restore() const;

private:
    SystemStatus status_;
    CommonData common_;
};

void register_label_format_form();
void register_euro_recalc_form();
