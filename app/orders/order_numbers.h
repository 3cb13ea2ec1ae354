// The number by which an order is shown, compared and recalled: its progressive number where the company recalls that
// kind of order by it, else its internal number. A row answers for its order.
#pragma once

#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"

#include <cstdint>

std::int32_t customer_order_number(const DBORRecord& order);
std::int32_t customer_order_number(const DBRORow& row);
std::int32_t supplier_order_number(const DBAQRecord& order);
std::int32_t supplier_order_number(const DBRARow& row);

/// Whether the company shows the customers' (or the suppliers') orders by their progressive numbers.
bool customer_orders_by_progressive();
bool supplier_orders_by_progressive();
