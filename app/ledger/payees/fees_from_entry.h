// The fee records that a journal entry moving a supplier whose fees bear withholding makes, offered after its save.
#pragma once

#include "app/shell/archive_desc.h"

/// Called by the journal after every save: for a new entry that carries a withholding flag, opens the fees dialog
/// (generation for a supplier's invoice, payment dates for a payment), and sets the entry's flags by its outcome.
void offer_fee_records(ArchiveDesc& journal, bool inserted);
