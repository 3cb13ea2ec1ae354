#include "database/posting/tables/sales_tables.h"

#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbma.h"
#include "records/core/tbva.h"
#include "resources/tables/sales_tables.h"

namespace db {

namespace {

/// A rate is known to be as old as its last change.
ErrorCode stamp_currency_change(const RuleContext&, const WithRows<TBVARecord>*, WithRows<TBVARecord>& now) {
    const DateTime when = DTNow();
    now.record.changed_on = when.day;
    now.record.changed_at = when.time.get();
    return ok;
}

/// Stock always lies in some warehouse.
ErrorCode keep_last_warehouse(const RuleContext&, const WithRows<TBMARecord>&) {
    const ErrorCode warehouses = count(TBMARecord::archive_code);
    TRY(warehouses);
    return warehouses.value() <= 1 ? msg::last_warehouse : ok;
}

} // namespace

void add_sales_table_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::SalesTables);
    rules.prepare(stamp_currency_change);
    rules.may_delete(keep_last_warehouse);
}

} // namespace db
