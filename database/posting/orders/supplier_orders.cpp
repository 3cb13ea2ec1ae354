#include "database/posting/orders/supplier_orders.h"

#include "database/posting/rules.h"

namespace db {

void add_supplier_order_rules(Rules& rules) { const Rules::Phase phase(rules, RulePhase::Orders); }

} // namespace db
