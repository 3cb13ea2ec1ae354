// Brings a database to the program's archives, layouts and keys.
#pragma once

#include "database/core/session.h"

namespace db {

/// At login. If anything must change, that is one transaction, with no other client connected.
ErrorCode bring_up_to_date(Session& session);

/// Gives an empty database every archive, in the open transaction. They have no company yet.
ErrorCode install_archives(Session& session);

} // namespace db
