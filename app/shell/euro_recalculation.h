// The recalculation of stored amounts in euro, which the maintenance package provides; until it does, its command is
// not offered.
#pragma once

#include "framework/runtime/error.h"

#include <cstdint>
#include <functional>

/// Bit k of `archives` for entry k+1 of the window's list of archives; `company` -1 for every company, else the index
/// of one, from 0.
using EuroRecalculation = std::function<ErrorCode(std::uint32_t archives, int company)>;

/// Also registers the command RIEU, unless it is registered already.
void set_euro_recalculation(EuroRecalculation recalculation);
