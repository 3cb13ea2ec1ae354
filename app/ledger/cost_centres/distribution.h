// The distribution dialog's hand-over: what the journal tells it of the row side it divides, and the list that it
// hands back on "Accetta".
#pragma once

#include "app/ledger/cost_centres/allocation.h"
#include "app/shell/archive_desc.h"

#include <memory>

/// Kept by the journal window's state and shared with the dialog, so that it outlives neither.
struct CostDistribution {
    // Filled by the journal before the dialog opens.
    Text<10> account;
    Text<40> description;
    AllocationKind kind = AllocationKind::None; ///< of the account's group: costs, revenues or other
    Amount amount;                              ///< what the side must be divided into
    DayNumber document_date;
    /// The side's list as it stands; the dialog works on this copy only, so that "Annulla" leaves the side as it
    /// was, a rule typed in the dialog included.
    std::vector<AllocationEntry> list;

    // Set by the dialog on "Accetta", before the journal hears CORI.
    Amount unassigned; ///< VDAS: what was left to assign
};

/// Opens the distribution dialog over `distribution` for the journal window `journal`; its owner hears selector 18
/// (accepted) or 24 (cancelled) with the code CORI.
ErrorCode open_cost_centre_dialog(ArchiveDesc& journal, std::shared_ptr<CostDistribution> distribution);
