// The orders to suppliers: the numbering of a new order, its rows tied to the loads that receive them, and the
// quantity on order that they give the articles.
#pragma once

#include "database/posting/orders/order_rows_at_load.h"

namespace db {

class Rules;

/// The checks and postings of `DBAQ`, which its archive line names.
void add_supplier_order_rules(Rules& rules);

} // namespace db
