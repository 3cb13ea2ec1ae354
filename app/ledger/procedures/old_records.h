// "Eliminazione Schede Pregresse": the old records that outlive their journal entries, of one archive at a time:
// settled deferred VAT, the fees of a certification year, or cost-centre movements.
#pragma once

#include "database/types.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"

#include <functional>

enum class OldRecords : std::uint32_t { DeferredVat = 1, Fees = 2, CostMovements = 4 };

struct OldRecordsPurge {
    OldRecords archive = OldRecords::DeferredVat;
    DayNumber last_day;         ///< deferred VAT and cost-centre movements
    int certification_year = 0; ///< fees
    bool linked_too = false;    ///< records still linked to the journal go as well
};

struct PurgeProgress {
    /// Told the number of records to read before the purge; false gives the purge up.
    std::function<bool(std::int32_t total)> start;
    /// Told each record read; false stops the purge, and nothing is deleted.
    std::function<bool()> step;
};

/// Deletes the records of the archive that the purge takes, all in one transaction, so that a failure or a stop
/// deletes nothing: an unlinked record through the database's rules, one linked to the journal (only when asked)
/// without them. The number deleted; ER_CANCELLED when stopped.
ErrorCode purge_old_records(const OldRecordsPurge& purge, const PurgeProgress& progress = {});

/// The purge as the procedure window starts it, with its progress window and its failure told.
void run_old_records_purge(const OldRecordsPurge& purge);
