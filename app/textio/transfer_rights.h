// Whether the user who is logged in may move an archive's records in or out through a text file.
#pragma once

#include "app/shell/text_exchange.h"

/// The user's rights on the archive; the users table (TBPU) only for the administrator. An import that deletes the
/// records its file names (a multiple deletion, or a "#DEL" entry of a file of changes) needs the right to delete.
bool may_transfer_archive(FourCharCode archive, ExchangeMode mode, bool deleting = false);
