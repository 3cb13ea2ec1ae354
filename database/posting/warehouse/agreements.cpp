#include "database/posting/rules.h"
#include "records/warehouse/dbac.h"
#include "resources/warehouse/messages.h"

namespace db {

namespace {

/// Documents and orders name an agreement by its code, and a blank one names none: an agreement without a code could
/// never be reached. Whoever writes it, the window, an import or moxal-db, is told so by the check as by the store.
ErrorCode check_agreement_code(const RuleContext&, const WithRows<DBACRecord>*, const WithRows<DBACRecord>& agreement) {
    return agreement.record.code.is_blank() ? msg::code_missing : ok;
}

} // namespace

void add_agreement_rules(Rules& rules) { rules.check(check_agreement_code); }

} // namespace db
