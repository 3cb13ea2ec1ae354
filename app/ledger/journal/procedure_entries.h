// The one door through which procedures (depreciation, the deletion of closed open items, the reconciliation of
// balances, payment orders) post a general movement without the journal window.
#pragma once

#include "app/shell/archive_desc.h"
#include "records/ledger/dbpn.h"

#include <span>

/// Checks and then stores the entry, given in the common layout, as a general movement. The checking request's
/// refusal, a warning included, has been shown and is returned; a failure of the final write has been reported and is
/// returned. The window's record and rows in `journal` stay as they were.
ErrorCode write_procedure_entry(const ArchiveDesc& journal, const DBPNRecord& head, std::span<const DBRNRow> rows);
