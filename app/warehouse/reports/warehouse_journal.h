// The warehouse journal, every stock movement of a period in date order with each row's quantity loaded and
// unloaded; and the inventory utility, which fills the inventory data of the year to value from the stock.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/day_number.h"
#include "records/core/syst.h"

#include <string>

/// No day does not limit.
struct WarehouseJournalSelection {
    DayNumber from_day;
    DayNumber to_day;
};

PrintOutcome print_warehouse_journal(const WarehouseJournalSelection& selection,
                                     const std::string& tab_separated_file = {});

/// The row of the inventory data that the utility fills: that of the year after the last one valued, counted from
/// the first inventory year; row 0 while the company has valued none.
int inventory_row_to_fill(const SystemStatus& status);

/// Lists the stock-managed articles with stock whose row to fill is empty or holds another stock; `definitive` also
/// writes the empty ones, summed over every warehouse.
PrintOutcome run_inventory_utility(bool definitive, const std::string& tab_separated_file = {});
