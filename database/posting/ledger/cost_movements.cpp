// A cost-centre movement's rows carry its date, so that the reports find them by account, centre and date.
#include "database/posting/ledger/accounts.h"
#include "records/ledger/cost_centres.h"

namespace db {

namespace {

ErrorCode date_rows(const RuleContext&, const WithRows<DBMCRecord>*, WithRows<DBMCRecord>& movement) {
    for (DBRBRow& row : movement.rows)
        row.date = movement.record.date;
    return ok;
}

} // namespace

void add_cost_movement_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::CostMovements);
    rules.prepare(date_rows);
}

} // namespace db
