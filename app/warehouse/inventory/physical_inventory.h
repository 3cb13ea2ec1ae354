// The physical inventory print: the counting sheet of the chosen articles, or only those whose counted quantity
// differs from the book stock, and from the differences the adjustment movements, a load of the surpluses and an
// unload of the shortfalls.
#pragma once

#include "app/print/print_state.h"
#include "app/warehouse/inventory/inventory_articles.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"

#include <string>

struct PhysicalInventorySelection {
    bool differences = false; ///< "Differenze su Inventario"; else the counting sheet
    InventoryRanges ranges;
    CountedTitles titles;
    Text<2> deposit; ///< the title chosen, blank for all the titles of the goods
    bool adjustments = false;
    DayNumber adjustment_date;
};

/// `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_physical_inventory(const PhysicalInventorySelection& selection, ByteView conditions,
                                      const std::string& tab_separated_file = {});
