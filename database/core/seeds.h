// The records that a new company begins with: its archives' seed rows, and those of a template.
#pragma once

#include "database/core/session.h"

namespace db {

// Both need an open transaction. Company 1 also fills the stores that all companies share.

ErrorCode plant_seeds(Session& session, std::vector<const Archive*> archives, int company);
ErrorCode load_template(Session& session, std::string_view text, int company);

} // namespace db
