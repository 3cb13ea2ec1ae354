// The fiscal documents in the simulator: documents of each kind, valid and not, stored, changed and deleted, each
// keeping exactly the stock movement that its goods call for, and each customer's amount still to be invoiced the sum
// of its delivery notes that count.
#pragma once

#include "tests/database/simulator.h"
#include "tests/database/warehouse_simulation.h"

#include <string>
#include <vector>

namespace simulator {

/// What the documents' walk names, and what it shares with the other subjects of the walk.
struct DocumentWalk {
    std::vector<std::string> articles;  ///< of the rows; one that the books lack may be among them
    std::vector<std::string> customers; ///< a document names one of those that the books hold when it is made
    /// Some rows fulfil rows of the first customer order, whose delivered quantities the stock movements' subject
    /// holds against every movement that names them.
    bool fulfils_orders = false;
    /// The model of the stock movements' subjects, when they walk too: the documents' movements join it, some with
    /// lots, and those subjects hold every movement, lot and stock block against it. Without it the documents count
    /// the movements and hold the blocks themselves, and send no lots.
    std::shared_ptr<WarehouseModel> stock;
};

/// Makes the causals VE and RC and the document types DT, FT, NC and PF, unless the books have them.
std::unique_ptr<Subject> documents_subject(DocumentWalk walk);

} // namespace simulator
