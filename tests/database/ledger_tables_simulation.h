// The ledger's coded archives in the simulator, each around a plain model: the bank branches with the company's own
// bank accounts that name them, the payees with the suppliers they are linked to, and cards of the chart of accounts
// under their groups and accounts.
#pragma once

#include "tests/database/simulator.h"

namespace simulator {

/// On the books of `journal_books::books_template()`: the cards lie in groups of their own, 96 and 97.
std::vector<std::unique_ptr<Subject>> ledger_table_subjects();

} // namespace simulator
