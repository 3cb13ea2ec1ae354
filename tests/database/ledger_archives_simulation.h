// The ledger's archives beside the journal in the simulator: the fees with the monthly payments of their withheld
// tax, the fixed assets with their movements, and the cost-centre movements entered by hand, each around a plain model.
#pragma once

#include "tests/database/simulator.h"

namespace simulator {

/// On the books of `journal_books::books_template()`, after the ledger's subjects, which open its second year.
std::vector<std::unique_ptr<Subject>> ledger_archive_subjects();

} // namespace simulator
