#include "database/posting/orders/supplier_orders.h"

#include "database/posting/orders/order_rows.h"
#include "database/posting/rules.h"

namespace db {

RequestOptions order_rows_at_load(const OrderRowsAtLoad& rows) { return pack_rows_at_load(rows); }

void add_supplier_order_rules(Rules& rules) { const Rules::Phase phase(rules, RulePhase::Orders); }

} // namespace db
