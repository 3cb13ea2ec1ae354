// An article's stock totals, rebuilt movement row by movement row, and the stock and average cost they give.
#pragma once

#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

struct MovementDeposits {
    std::optional<int> load;   ///< the deposit title that goods enter
    std::optional<int> unload; ///< and that they leave
};

/// Deposit transfers and warehouse transfers name both; a load names its entry deposit, any other its exit deposit.
MovementDeposits get_movement_deposits(const DBMVRecord& head);

/// A row taken back: a cancelled movement, or the old version of a changed one.
enum class PostingSign { Add = 1, TakeBack = -1 };

/// Posts one row by the kind of its causal (get_tbcm_kind) into the totals of the warehouse. A deposit that the head
/// does not name leaves the deposit slots alone. The extra total, when given, gathers purchases of rows that name no
/// agreement.
void post_movement_row(const CompanyRules& rules, const DBMVRecord& head, const DBRMRow& row, ProgressiveBlock& block,
                       const Text<2>& warehouse, const MovementDeposits& deposits, int kind, PostingSign sign,
                       StockTotal* extra = nullptr);

/// Whether a movement moves goods into or out of the warehouse.
bool concerns_warehouse(const DBMVRecord& head, const Text<2>& warehouse);

Quantity compute_stock_quantity(const CompanyRules& rules, const ProgressiveBlock& block);

enum class AverageCostOptions { PurchasesOnly = 0, WithOpeningStock = 1, WithOtherLoads = 2 };
FLAG_ENUM(AverageCostOptions);

/// Value by quantity of the purchases, less the returns to suppliers; zero for no quantity.
AmountPair compute_average_cost(const CompanyRules& rules, const ProgressiveBlock& block, AverageCostOptions options);
