// The lists of the articles: below their minimum stock, their stock, its valuation at average and last cost or by
// LIFO and FIFO over the movement rows, and above their maximum stock; the stock list also writes the inventory file.
#pragma once

#include "app/print/print_state.h"
#include "app/warehouse/reports/article_walk.h"
#include "framework/runtime/bytes.h"

#include <string>

enum class ArticleListKind { BelowMinimum = 1, Stock, Valuation, AboveMaximum };
enum class ValuationLayout { Standard = 1, TotalsOnly, CategorySubtotals };
enum class ValuationMethod { AverageAndLastCost = 1, LifoFifo };

struct WarehouseListSelection {
    ArticleListKind kind = ArticleListKind::BelowMinimum;
    ValuationLayout layout = ValuationLayout::Standard;
    ValuationMethod method = ValuationMethod::AverageAndLastCost;
    ArticleRange range;
    /// No day: the stock as it stands.
    DayNumber until;
    bool with_zero = false;
    bool update_articles = false;
    bool detail = false;
};

/// The report of the window "Stampa delle Liste di Magazzino". `tab_separated_file` sends it there, without the
/// dialog.
PrintOutcome print_warehouse_list(const WarehouseListSelection& selection, ByteView conditions,
                                  const std::string& tab_separated_file = {});
PrintOutcome print_warehouse_list_lifo_fifo(const WarehouseListSelection& selection, ByteView conditions,
                                            const std::string& tab_separated_file = {});
