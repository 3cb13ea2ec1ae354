// Books for the tests and benchmarks of the supplier orders: a load causal, a supplier and a few articles, and the
// requests that build orders and the loads that receive them.
#pragma once

#include "database/database.h"
#include "database/definition.h"
#include "records/core/syst.h"
#include "records/orders/dbaq.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace supplier_order_books {

/// The load causal O2, the supplier F00001 and the ordinary articles VITE, DADO and BULL, with the kit KIT1.
std::string books();

/// The program's definition, with the supplier orders' rules even before their archive's declaration names them.
const db::Definition& definition();

DayNumber march(int day);
Quantity pieces(int count);

SystemStatus system_status();
void set_status(const std::function<void(SystemStatus&)>& change);

/// A row of `ordered` pieces, with the marks that a new row of the window has.
DBRARow order_row(std::string_view article, int ordered);
/// A row of pure text.
DBRARow text_row(std::string_view text);

/// An insert of an order of F00001 dated 5 March, progressive number 12.
db::Request<DBAQRecord> supplier_order(std::vector<DBRARow> rows, OrderStateFlags state = {});

db::WithRows<DBAQRecord> stored_order(RecordId order);
DBRARow row_of(RecordId order, int number);
DBMGRecord article(std::string_view code);

/// A load row of `count` pieces that names row `order_row` of the supplier order `order`.
DBRMRow linked(std::string_view article, int count, std::int32_t order, int order_row);
/// A load of 10 March with these rows.
db::Request<DBMVRecord> load(std::vector<DBRMRow> rows, DayNumber day = march(10));

} // namespace supplier_order_books
