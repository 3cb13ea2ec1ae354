// The dialog "Scadenze Preimpostate", in which the journal, the documents and the orders type due dates by hand.
#pragma once

#include "app/shell/archive_desc.h"
#include "records/ledger/dbpa.h"

#include <array>
#include <memory>

/// What the dialog shows and gives back; its opener's window keeps it, and shares it with the dialog.
struct PresetDueDates {
    AmountPair taxable;
    AmountPair vat;
    AmountPair total;
    std::array<InstalmentEntry, 12> instalments{};
    AmountPair imbalance;
};
static_assert(sizeof(PresetDueDates) == 280);

/// Opens the dialog on the block. On "Accetta", once the instalments add up to the total, the block is written back
/// with undated instalments cleared, the opener's record is marked changed and its handler hears that the sub-dialog
/// `SCAD` was confirmed.
ErrorCode open_preset_due_dates(std::shared_ptr<PresetDueDates> block, ArchiveDesc& opener);
