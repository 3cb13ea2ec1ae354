// What the rules of both kinds of order share: the rows' numbers at load that a window sends with an order's write.
#pragma once

#include "database/posting/orders/supplier_orders.h"
#include "database/posting/rules.h"

#include <optional>

namespace db {

/// The request's options that carry the rows' numbers at load.
RequestOptions pack_rows_at_load(const OrderRowsAtLoad& rows);

/// The rows' numbers at load that a request carries, or none when it carries none.
std::optional<OrderRowsAtLoad> carried_rows_at_load(const RuleContext& context);

} // namespace db
