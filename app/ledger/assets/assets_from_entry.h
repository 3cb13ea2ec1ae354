// The fixed-asset cards and movements that a journal entry moving asset accounts makes, offered after its save.
#pragma once

#include "app/shell/archive_desc.h"

/// Called by the journal after every save: nothing unless the entry moves fixed-asset sub-accounts; otherwise asks
/// what to make of it and lets the user review the proposals before anything is written.
void prepare_assets_from_entry(ArchiveDesc& journal, bool inserted);
