// The journal ("Prima Nota"): its archive's handler, which plugs the entries into the shared list and record windows.
#pragma once

#include "app/shell/archive_desc.h"

/// Declares the archive and registers its handler.
void register_journal();
