// The journal ("Prima Nota"): its archive's handler, which plugs the entries into the shared list and record windows.
#pragma once

#include "app/shell/archive_desc.h"

/// Declares the archive and registers its handler.
void register_journal();
/// The handler of the journal's list and record windows.
ErrorCode journal_entry_handler(ArchiveDesc& archive, ArchiveEvent event, Arg first, Arg second);
