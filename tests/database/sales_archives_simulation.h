// The other archives of the warehouse, the sales, the orders and the cost centres in the simulator, each around a plain
// model: the framework agreements, the unwanted articles and the inventory data by their codes; the offers with the
// last numbers of their type and the currencies and VAT codes that they name; the agents' commissions against the date
// of the definitive list; and the allocation rules and the aggregations of cost centres.
#pragma once

#include "tests/database/simulator.h"

namespace simulator {

/// On the books of `journal_books::books_template()`, after the ledger's subjects, which open its second year.
std::vector<std::unique_ptr<Subject>> sales_archive_subjects();

} // namespace simulator
