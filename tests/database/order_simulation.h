// Customer and supplier orders in the simulator: orders stored, edited (rows put in, taken out, changed), confirmed
// and deleted; the loads, unloads, delivery notes and invoices that deliver them stored, changed and deleted; now and
// then, in a walk of their own, a stock take-over that folds every movement away. Each row's delivered quantity is
// held against every movement and document that names it, whoever wrote it, plus what a take-over kept of them; each
// movement and document names the row that it fulfils; each article's committed quantity and quantity on order are
// what the confirmed rows have still to deliver; and the order check's own recomputation from the stored rows agrees.
// The two kinds of order count from the same numbers, so that a customer order and a supplier order of one number
// are always about, and must never touch each other.
#pragma once

#include "tests/database/document_simulation.h"
#include "tests/database/simulator.h"
#include "tests/database/warehouse_simulation.h"

#include <memory>

namespace simulator {

/// What the orders' subjects keep of both kinds of order. Their movements and documents are kept in the stock model
/// and the documents' model, which the other subjects of the walk may share.
struct OrdersModel;

/// Without a stock model or a documents' model the orders keep their own, on books whose movements and documents are
/// all theirs. With them, the orders' subjects make the articles, causals and parties that they name, unless the
/// books have them, and leave alone the orders that the books hold before the walk.
std::shared_ptr<OrdersModel> new_orders_model(std::shared_ptr<WarehouseModel> stock = nullptr,
                                              std::shared_ptr<DocumentModel> documents = nullptr);

/// A subject of either kind; a walk with take-overs has one of them now and then. A take-over folds every movement
/// away, so it belongs to a walk whose movements are all the orders'.
std::unique_ptr<Subject> supplier_orders_subject(std::shared_ptr<OrdersModel> model, bool takes_over);
std::unique_ptr<Subject> customer_orders_subject(std::shared_ptr<OrdersModel> model, bool takes_over);

/// Both kinds, without take-overs, sharing the stock model and the documents' model of the other subjects.
std::vector<std::unique_ptr<Subject>> order_subjects(std::shared_ptr<WarehouseModel> stock,
                                                     std::shared_ptr<DocumentModel> documents);

/// The highest number that the walk gave an order of the kind.
RecordId last_order_number(const OrdersModel& model, bool is_supplier);

} // namespace simulator
