// Whether the user who is logged in may move an archive's records in or out through a text file.
#pragma once

#include "app/shell/text_exchange.h"

/// The user's rights on the archive; the users table (TBPU) only for the administrator.
bool may_transfer_archive(FourCharCode archive, ExchangeMode mode);
