// The fiscal documents in the simulator: documents of each kind, valid and not, stored, changed and deleted, each
// keeping exactly the stock movement that its goods call for, and each customer's amount still to be invoiced the sum
// of its delivery notes that count.
#pragma once

#include "records/sales/dbdf.h"
#include "tests/database/simulator.h"
#include "tests/database/warehouse_simulation.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

/// Article and quantity of each row of goods.
using Goods = std::vector<std::pair<std::string, std::int64_t>>;

/// A document that the walk stored, whoever stored it: as it was sent, and the goods of its stock movement if it has
/// one.
struct KnownDocument {
    db::Request<DBDFRecord> document;
    std::optional<Goods> movement;
    RecordId movement_id = 0;
    bool has_lots = false;
    /// What the orders' subject wrote it with: a row for each link, each naming one of its orders. The documents'
    /// subject may change or delete it too; what it then sends names none of those orders, and the document is no
    /// longer the orders'.
    std::vector<OrderLink> links;
    bool by_orders = false;
};

/// The documents that the documents' subject holds against the books, by record. Other subjects that store documents
/// keep theirs here too.
struct DocumentModel {
    std::map<RecordId, KnownDocument> documents;
};
std::shared_ptr<DocumentModel> new_document_model();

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
    /// The documents, when another subject stores documents too; else the subject keeps its own.
    std::shared_ptr<DocumentModel> documents;
};

/// Makes the causals VE and RC and the document types DT, FT, NC and PF, unless the books have them.
std::unique_ptr<Subject> documents_subject(DocumentWalk walk);

} // namespace simulator
