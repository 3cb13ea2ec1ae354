// The fiscal documents in the simulator: documents of each kind, valid and not, stored, changed and deleted, each
// keeping exactly the stock movement that its goods call for, and each customer's amount still to be invoiced the sum
// of its delivery notes that count.
#pragma once

#include "tests/database/simulator.h"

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
    /// Other subjects make stock movements too, and hold every stock block against them: the documents count only
    /// the movements of documents, and leave the blocks to them.
    bool shares_movements = false;
};

/// Makes the causals VE and RC and the document types DT, FT, NC and PF, unless the books have them.
std::unique_ptr<Subject> documents_subject(DocumentWalk walk);

} // namespace simulator
