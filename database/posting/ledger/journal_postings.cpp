#include "database/posting/ledger/accounts.h"

namespace db {

void add_journal_postings(Rules&) {}

} // namespace db
