// The future stock of the articles, day by day as the open rows of the confirmed orders are delivered, and the
// availability of their stock against what the orders hold of it.
#pragma once

#include "app/print/print_state.h"
#include "app/warehouse/reports/article_walk.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"

#include <string>

enum class FutureStockLayout { Summary = 1, Normal = 2 };

/// What the window "Giacenza Futura" asks for. Blank codes and empty days do not limit.
struct FutureStockSelection {
    FutureStockLayout layout = FutureStockLayout::Summary;
    /// Only the orders whose causal moves goods into or out of this warehouse, and its stock; blank for all
    /// warehouses and the reference warehouse's stock.
    bool one_warehouse = false;
    Text<2> warehouse;
    Text<16> from_code;
    Text<16> to_code;
    /// Of the rows' delivery.
    DayNumber from_day;
    DayNumber to_day;
};

/// The report of the window "Giacenza Futura". `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_future_stock(const FutureStockSelection& selection, ByteView conditions,
                                const std::string& tab_separated_file = {});

/// What the window "Disponibilità di Magazzino" asks for. Blank codes do not limit; the category and the supplier
/// match the codes that begin with them.
struct AvailabilitySelection {
    ArticleOrder order = ArticleOrder::ByCode;
    bool with_zero = false;
    Text<16> from_code;
    Text<16> to_code;
    Text<6> supplier;
    Text<6> category;
};

/// The report of the window "Disponibilità di Magazzino". `tab_separated_file` sends it there, without the dialog.
PrintOutcome print_stock_availability(const AvailabilitySelection& selection, ByteView conditions,
                                      const std::string& tab_separated_file = {});

/// The windows "Giacenza Futura" and "Disponibilità di Magazzino" with their commands.
void register_stock_forecast();
