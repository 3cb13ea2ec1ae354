// A database in one file on a local disk.
#pragma once

#include "database/engine/engine.h"

namespace db {

ErrorCode open_sqlite(const std::string& path, std::unique_ptr<Engine>& engine);
ErrorCode create_sqlite(const std::string& path, std::unique_ptr<Engine>& engine);

ErrorCode join_sqlite(const std::string& database_path, std::unique_ptr<Presence>& presence);

} // namespace db
