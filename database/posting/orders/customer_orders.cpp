#include "database/posting/orders/customer_orders.h"

#include "database/posting/orders/order_rules.h"
#include "records/orders/dbor.h"

namespace db {

namespace {

/// The committed quantities of the articles follow the order's confirmed rows; the customer's exposure does not.
struct CustomerOrders {
    using Head = DBORRecord;
    static constexpr OrderKind kind = customer_orders;
    static void note_confirmed(SystemStatus& status, const DBORRecord& order) {
        status.last_customer_order_progressive = order.progressive;
        status.last_customer_order_date = order.date;
    }
};

} // namespace

void add_customer_order_rules(Rules& rules) { add_order_rules<CustomerOrders>(rules); }

} // namespace db
