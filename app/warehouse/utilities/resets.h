// The resets of the warehouse's progressives: the articles' stock totals in the reference warehouse, the inventory
// data, whole or of the year being valued, and the agents' totals.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "records/core/syst.h"

#include <cstdint>
#include <functional>

enum class WarehouseResets : std::uint32_t {
    None = 0,
    Articles = 1,
    InventoryWhole = 2,
    InventoryYear = 4,
    Agents = 8,
};
FLAG_ENUM(WarehouseResets);

/// The row of the inventory data that the current-year reset clears: the year after the last valued one, within
/// the ten rows.
int inventory_row_to_reset(const SystemStatus& status);

/// Clears the chosen progressives, archive by archive in the order of the mask; each record is rewritten in a
/// transaction of its own. A write that fails stops the run and is answered; the archives before it stay reset.
/// `step` is told each record.
ErrorCode run_warehouse_resets(WarehouseResets resets, const std::function<void()>& step = {});

/// The window `AZZM`, which names the warehouse that the articles' reset clears.
void register_warehouse_resets();
