// The agents' commissions: what the definitive commission list has closed is not written again.
#include "resources/sales/agents.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/rules.h"
#include "records/core/syst.h"
#include "records/sales/dbpr.h"

namespace db {

namespace {

using WholeCommission = WithRows<DBPRRecord>;

/// The definitive list has added the commissions up to its date to the agents' totals: another one dated then would
/// never reach them. A commission that keeps its date may still be corrected.
ErrorCode check_commission_date(const RuleContext& context, const WholeCommission* old, const WholeCommission& now) {
    if (old && old->record.document_date == now.record.document_date)
        return ok;
    SystemStatus status;
    TRY(read(status, context.company));
    const DayNumber listed = status.commissions_printed;
    return listed.is_set() && now.record.document_date <= listed ? msg::commission_date_listed : ok;
}

} // namespace

void add_commission_rules(Rules& rules) { rules.check(check_commission_date); }

} // namespace db
