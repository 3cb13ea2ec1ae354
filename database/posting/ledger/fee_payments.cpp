// A payment of withheld tax and the fees that it pays, which it marks paid in its own transaction.
#include "database/posting/rules.h"

namespace db {

void add_fee_payment_rules(Rules& rules) { const Rules::Phase phase(rules, RulePhase::Fees); }

} // namespace db
