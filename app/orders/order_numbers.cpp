/*
 * Chooses between the two numbers that an order carries, by a setting of the session read at each
 * call, one setting for customers and one for suppliers.
 */
#include "app/orders/order_numbers.h"

#include "app/shell/session_area.h"

bool customer_orders_by_progressive() {
    return session().status.customer_order_recall.get() == OrderRecall::ByProgressiveNumber;
}

bool supplier_orders_by_progressive() {
    return session().status.supplier_order_recall.get() == OrderRecall::ByProgressiveNumber;
}

std::int32_t customer_order_number(const DBORRecord& order) {
    return customer_orders_by_progressive() ? order.progressive.get() : order.head.number.get();
}

// The row holds its order's internal number in head.master: an order with head.number 120 is
// matched by rows with head.master 120.
std::int32_t customer_order_number(const DBRORow& row) {
    return customer_orders_by_progressive() ? row.progressive.get() : row.head.master.get();
}

std::int32_t supplier_order_number(const DBAQRecord& order) {
    return supplier_orders_by_progressive() ? order.progressive.get() : order.head.number.get();
}

std::int32_t supplier_order_number(const DBRARow& row) {
    return supplier_orders_by_progressive() ? row.progressive.get() : row.head.master.get();
}
