// The parts of a stock movement's posting that live beside the stock's: the order rows that its rows fulfil and the
// lots that they load or unload. Each runs in the request's transaction, after the stock.
#pragma once

#include "database/posting/rules.h"
#include "records/warehouse/dbmv.h"

namespace db {

using WholeMovement = WithRows<DBMVRecord>;

/// Points each order link of the movement's rows at the order row that takes it: the row that it names when that row
/// holds the same article, else the order's first row of the article (order_links.cpp).
ErrorCode point_order_links(WholeMovement& now);
/// Takes back what the stored movement fulfilled of its orders and adds what it fulfils now (order_links.cpp).
ErrorCode post_order_links(const RuleContext& context, const WholeMovement* old, const WholeMovement* now);
/// Refuses the lots that the request carries when a row that they name is missing, a lot that must exist does not, or
/// a lot's stock would go below zero while the company checks it (movement_lots.cpp).
ErrorCode check_movement_lots(const RuleContext& context, const WholeMovement* old, const WholeMovement& now);
/// Writes the lot movement of the stock movement from the lots that the request carries, or deletes it with the
/// movement (movement_lots.cpp).
ErrorCode post_movement_lots(const RuleContext& context, const WholeMovement* old, const WholeMovement* now);

/// The kind of a stock causal (1 to 24), or 0 when the table does not hold it (movements.cpp).
ErrorOr<int> stock_causal_kind(const Text<4>& causal);

} // namespace db
