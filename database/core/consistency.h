// Compares all that is derived from the records with the records themselves.
#pragma once

#include "database/core/session.h"

namespace db {

/// Fails only when the database cannot be read.
ErrorCode check_consistency(Session& session, std::vector<std::string>& faults);

} // namespace db
