// The warehouse's archives in the simulator: articles with their automatic codes and kits, the price lists with the
// price rows that a list makes for every article, and the stock movements with the blocks they post, around one plain
// model.
#pragma once

#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/simulator.h"

namespace simulator {

/// A block of an article in one warehouse and year (0 the current, 1 the previous) made again from its movements by
/// other means than the replay of the walk, to be held against the stored one.
using StockRebuild =
    std::function<ProgressiveBlock(const CompanyRules&, const DBMGRecord& article, const Text<2>& warehouse, int year)>;

/// On any books: they make their own articles. The subjects share one model. Every block is held against a replay of
/// its stored rows, and against the rebuild when one is given.
std::vector<std::unique_ptr<Subject>> warehouse_subjects(StockRebuild rebuild = {});

/// The stock movements alone, over the articles that the books hold when it is prepared, for one of several walkers
/// that write side by side: each marks its own movements with `mark`, and changes and deletes only those.
std::unique_ptr<Subject> stock_movements_subject(const std::string& mark);

/// The second warehouse and a causal of each of the 24 kinds, SK01 to SK24, unless the books have them.
void prepare_stock_books();

/// Adds a line for each block of each article, warehouse and year that is not what a replay of the stored rows gives,
/// or what the rebuild gives.
void compare_stock_blocks(const StockRebuild& rebuild, std::vector<std::string>& differences);

} // namespace simulator
