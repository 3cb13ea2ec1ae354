// The valuation of an article's final stock from its yearly inventory rows: the run of years that holds stock, each
// year's value at average and last cost, and the LIFO and FIFO values of its yearly layers; and the dropping of the
// oldest years once ten are kept.
#pragma once

#include "records/rules/company_rules.h"
#include "records/warehouse/dbin.h"

#include <array>
#include <span>
#include <vector>

inline constexpr int inventory_year_count = 10;

enum class FinalStockMethod { Lifo = 1, Fifo = 2, AverageCost = 3, LastCost = 4 };

/// The row of a year among the inventory rows: the first inventory year is row 0; years before it count as row 0 and
/// those more than nine years after it as row 9.
int inventory_year_index(int year, int first_inventory_year);

/// The company's first inventory year, `stored` as its status keeps it; one that never set it (0) starts with the
/// year that closes now, the previous one, and 0 when no fiscal year is known.
int first_inventory_year(int stored, const CompanyRules& rules);

/// The year that a final-stock valuation values: the one after the last valued year. A company that has valued none
/// yet (none stored, or one before its first inventory year) values its first inventory year,
/// so that row 0 is valued first.
int year_to_value(int first_inventory_year, int last_valued_year);

/// One year of an article's run.
struct ValuationLayer {
    int index = 0;         ///< the row of the year
    Quantity stock;        ///< year-end stock Q
    Quantity increment;    ///< R: the stock less the previous year's, or the stock for the first year of the run
    AmountPair unit_value; ///< the average that values the year (the latest non-zero one of the run)
    AmountPair last_cost;  ///< UC, the latest last cost of the stored rows
    AmountPair lifo;
    AmountPair fifo;
    AmountPair at_average;   ///< VPM
    AmountPair at_last_cost; ///< VUC
    AmountPair value;        ///< by the method
};

struct FinalStockValuation {
    int run_start = 0; ///< s: the first year of the uninterrupted years with stock that end at the valued year
    std::vector<ValuationLayer> layers; ///< from s to the valued year
    /// The method's value of the valued year; zero without layers.
    AmountPair value() const;
    AmountPair lifo() const;
};

/// The layers of the article from its run's start to the row valued. An article without stock in that row has none.
FinalStockValuation value_final_stock(const CompanyRules& rules,
                                      std::span<const InventoryYear, inventory_year_count> years, int valued_index,
                                      FinalStockMethod method);

/// Drops the k oldest rows (1 to 9): the later rows move down, the last dropped one is merged into the new row 0
/// (average weighted by the loads, loads and unloads added, the other values taken where the row has none), and the
/// last k rows are cleared.
void shift_inventory_years(const CompanyRules& rules, std::array<InventoryYear, inventory_year_count>& years, int k);
