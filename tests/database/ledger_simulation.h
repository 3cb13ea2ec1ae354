// The ledger's archives in the simulator: the journal with its open items, deferred VAT and protocols, the customers
// and suppliers, and the bills, around one plain model of the books.
#pragma once

#include "tests/database/simulator.h"

namespace simulator {

/// On the books of `journal_books::books_template()`, whose second year it opens. The subjects share one model.
std::vector<std::unique_ptr<Subject>> ledger_subjects();

} // namespace simulator
