// The offers to customers: at most 100 rows, and a new offer's progressive number raises its type's last number, which
// nothing else advances.
#pragma once

namespace db {

class Rules;

/// The checks and postings of `DBOF`, which its archive line names.
void add_offer_rules(Rules& rules);

} // namespace db
