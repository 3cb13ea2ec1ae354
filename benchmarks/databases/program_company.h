// What the benchmarks that run the program share: a company of their own and how often it was asked.
#pragma once

#include "database/location.h"

#include <cstdint>
#include <string>

/// A fresh database of the preset company in the run's folder, past the questions of the first login.
db::Location fresh_preset_database(const std::string& name);

/// The requests the logged-in session has made of the database so far; 0 before the login.
std::int64_t requests_so_far();
