// A database on a PostgreSQL server, for several workstations.
#pragma once

#include "database/engine/engine.h"

namespace db {

ErrorCode open_postgres(const std::string& connection, std::unique_ptr<Engine>& engine);
ErrorCode create_postgres(const std::string& connection, std::unique_ptr<Engine>& engine);

} // namespace db
