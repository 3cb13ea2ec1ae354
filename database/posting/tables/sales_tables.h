// The database's rules for the warehouse and sales tables: a currency's change is dated, and the last warehouse stays.
#pragma once

#include "database/posting/rules.h"

namespace db {

void add_sales_table_rules(Rules& rules);

} // namespace db
