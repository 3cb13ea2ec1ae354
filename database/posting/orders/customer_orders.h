// The orders from customers: the numbering of a new order, its rows tied to the stock movements and documents that
// deliver them, and the quantity that they commit of the articles. The window sends each row's number at load with
// `db::order_rows_at_load` (order_rows_at_load.h), as the supplier orders do.
#pragma once

#include "database/posting/orders/order_rows_at_load.h"

namespace db {

class Rules;

/// The checks and postings of `DBOR`, which its archive line names.
void add_customer_order_rules(Rules& rules);

} // namespace db
