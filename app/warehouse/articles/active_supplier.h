// The window in which the user edits an article's three suppliers and chooses the active one.
#pragma once

#include "app/shell/archive_desc.h"

/// Opens it over the article window of that descriptor, or brings it to the front.
void open_active_supplier_window(ArchiveDesc& articles);
