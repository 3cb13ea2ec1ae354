/*
 * Prepares records and requests for tests of supplier orders and reads back what was stored. The
 * builders only fill structures in memory and the caller sends them, so an order must be inserted
 * before its number can be handed to linked(). The readers and the status functions work on the
 * database through QRM and db calls, and must() turns their failures into exceptions.
 */
#include "tests/database/support/supplier_order_books.h"

#include "database/posting/orders/supplier_orders.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/test_database.h"

namespace supplier_order_books {

namespace {

// Set by linked() in the order number of a load row: order 7 is written as 0x40000007.
constexpr std::int32_t supplier_order_bit = 0x40000000;

} // namespace

std::string books() {
    return R"(TBCM code=O2 description=Acquisto goods=1 type=2
DBMG code=VITE description="Vite 4x20" type=1
DBMG code=DADO description="Dado M4" type=1
DBMG code=BULL description="Bullone M8" type=1
DBMG code=KIT1 description="Kit di fissaggio" type=2
DBMX article=VITE quantity=3
DBCF code=F00001 name="Fornitore Beta"
)";
}

// Built once, so its address is the same at each call. That address differs from the one of
// db::program_definition(), so TestDatabase creates the books for it directly instead of copying
// prepared ones.
const db::Definition& definition() {
    static const db::Definition with_orders = [] {
        db::Definition definition = db::program_definition();
        // Rules that the program's definition already has for this archive are not added a second
        // time.
        if (definition.rules.of(DBAQRecord::archive_code).preparations.empty())
            db::add_supplier_order_rules(definition.rules);
        return definition;
    }();
    return with_orders;
}

// The day must be one that March has, 1 to 31, because the result is dereferenced without a test.
DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

SystemStatus system_status() {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    return status;
}

void set_status(const std::function<void(SystemStatus&)>& change) {
    // Starting from the current status keeps the fields that the change does not touch.
    SystemStatus status = system_status();
    change(status);
    must(QRMWrite_Systatus(status));
}

DBRARow order_row(std::string_view article, int ordered) {
    DBRARow row{};
    row.article = Text<16>(article);
    row.description = Text<40>(article);
    row.quantity = pieces(ordered);
    // 0xF turns on the four lowest flag bits together.
    row.flags = static_cast<OrderRowFlags>(0xF);
    return row;
}

DBRARow text_row(std::string_view text) {
    DBRARow row{};
    row.article = Text<16>("################");
    row.description = Text<40>(text);
    row.flags = OrderRowFlags::Printed;
    return row;
}

db::Request<DBAQRecord> supplier_order(std::vector<DBRARow> rows, OrderStateFlags state) {
    db::Request<DBAQRecord> order;
    order.record.supplier = Text<6>("F00001");
    order.record.date = march(5);
    order.record.progressive = 12;
    order.record.state = state;
    order.rows = std::move(rows);
    return order;
}

db::WithRows<DBAQRecord> stored_order(RecordId order) {
    db::Request<DBAQRecord> stored;
    must(stored.load(order));
    return {stored.record, stored.rows};
}

DBRARow row_of(RecordId order, int number) {
    DBRARow row;
    must(db::required(db::find(row, SupplierOrderRowKey::by_master, static_cast<std::int32_t>(order),
                               static_cast<std::int16_t>(number))));
    return row;
}

DBMGRecord article(std::string_view code) {
    DBMGRecord record;
    must(db::required(db::find(record, ArticleKey::by_code, Text<16>(code))));
    return record;
}

DBRMRow linked(std::string_view article, int count, std::int32_t order, int order_row) {
    DBRMRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    row.order = order | supplier_order_bit;
    row.order_row = static_cast<std::int16_t>(order_row);
    return row;
}

db::Request<DBMVRecord> load(std::vector<DBRMRow> rows, DayNumber day) {
    db::Request<DBMVRecord> request;
    request.record.causal = Text<4>("O2");
    request.record.type = MovementType::Load;
    request.record.date = day;
    request.rows = std::move(rows);
    return request;
}

} // namespace supplier_order_books
