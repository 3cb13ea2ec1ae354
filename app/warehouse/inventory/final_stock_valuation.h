// The final stock: the articles' stock of the year that follows the last valued one, valued from the inventory data by
// LIFO, FIFO, average purchase price or last cost with their yearly layers; and, definitively on the closed year,
// the initial stock of the new year as load movements per warehouse and deposit title, with the year advanced.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/day_number.h"
#include "records/rules/final_stock.h"

#include <string>

struct FinalStockSelection {
    bool definitive = false;
    FinalStockMethod method = FinalStockMethod::Lifo;
    DayNumber movements_date; ///< of the initial stock
};

/// The year that the window proposes: the one after the last valued, from the company's status as it is now.
int final_stock_year();

/// `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_final_stock_valuation(const FinalStockSelection& selection,
                                         const std::string& tab_separated_file = {});

/// The initial stock movements, the dropping of old inventory years and the company's status, in one transaction:
/// all of them or nothing.
ErrorCode close_final_stock_year(DayNumber movements_date);
