#include "database/posting/orders/supplier_orders.h"

#include "database/posting/orders/order_rules.h"
#include "records/orders/dbaq.h"

namespace db {

namespace {

/// The quantities on order of the articles follow the order's confirmed rows.
struct SupplierOrders {
    using Head = DBAQRecord;
    static constexpr OrderKind kind = supplier_orders;
    static void note_confirmed(SystemStatus& status, const DBAQRecord& order) {
        status.last_supplier_order_progressive = order.progressive;
        status.last_supplier_order_date = order.date;
    }
};

} // namespace

void add_supplier_order_rules(Rules& rules) { add_order_rules<SupplierOrders>(rules); }

} // namespace db
