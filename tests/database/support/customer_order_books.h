// Books for the tests of the customer orders: a sale causal with its delivery note and invoice types, a customer and
// a few articles beside the supplier orders' books, and the requests that build orders and the unloads and delivery
// notes that deliver them.
#pragma once

#include "database/database.h"
#include "database/definition.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/supplier_order_books.h"

#include <string>
#include <string_view>
#include <vector>

namespace customer_order_books {

using supplier_order_books::article;
using supplier_order_books::definition;
using supplier_order_books::march;
using supplier_order_books::pieces;
using supplier_order_books::set_status;
using supplier_order_books::system_status;

/// The supplier orders' books, with the sale causal VE, the types DT (delivery note) and FT (invoice) that unload by
/// it, the customer C00001 and the linked article VITL.
std::string books();

/// A row of `ordered` pieces, with the marks that a new row of the window has.
DBRORow order_row(std::string_view article, int ordered);
/// A row of pure text.
DBRORow text_row(std::string_view text);

/// An insert of an order of C00001 dated 5 March, progressive number 12.
db::Request<DBORRecord> customer_order(std::vector<DBRORow> rows, OrderStateFlags state = {});

db::WithRows<DBORRecord> stored_order(RecordId order);
DBRORow row_of(RecordId order, int number);

/// An unload row of `count` pieces that names row `order_row` of the customer order `order`.
DBRMRow linked(std::string_view article, int count, std::int32_t order, int order_row);
/// An unload by VE of 10 March with these rows, as the movement window stores it.
db::Request<DBMVRecord> unload(std::vector<DBRMRow> rows, DayNumber day = march(10));

/// A document row of `count` pieces that names row `order_row` of the customer order `order`.
DBRIRow delivered(std::string_view article, int count, std::int32_t order, int order_row);
/// A delivery note of C00001 of 10 March with these rows, as the document window stores it; it brings its movement.
db::Request<DBDFRecord> delivery_note(std::vector<DBRIRow> rows, DayNumber day = march(10));
/// An invoice of the delivery notes, with their rows: it moves nothing of its own.
db::Request<DBDFRecord> deferred_invoice(std::vector<DBRIRow> rows);

} // namespace customer_order_books
