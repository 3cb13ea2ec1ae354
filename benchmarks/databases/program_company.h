// What the benchmarks that run the program share: a company of their own and how often it was asked.
#pragma once

#include "database/location.h"
#include "framework/runtime/error.h"

#include <cstdint>
#include <functional>
#include <string>

/// A fresh database of the preset company in the run's folder, past the questions of the first login.
db::Location fresh_preset_database(const std::string& name);

/// A new database of the preset company at `location`, past the questions of the first login, which `fill` fills
/// while it is open.
void make_preset_books(const db::Location& location, const std::function<ErrorCode()>& fill);

/// The requests the logged-in session has made of the database so far; 0 before the login.
std::int64_t requests_so_far();
