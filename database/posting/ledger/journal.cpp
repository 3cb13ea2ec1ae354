#include "database/posting/ledger/accounts.h"

namespace db {

void add_journal_rules(Rules&) {}

} // namespace db
