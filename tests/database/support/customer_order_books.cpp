/*
 * Builds the books text, the rows and the requests that the tests of customer orders work with,
 * and reads stored orders back. The builders fill records in memory, and nothing is stored until a
 * test inserts the returned request. Orders, unloads and documents name the customer C00001, and
 * the last two also the causal VE, both of which the books text defines. Unload and document rows
 * point at an order row by the order's id and the row's number, so the order has to be stored
 * first to have an id.
 */
#include "tests/database/support/customer_order_books.h"

#include "tests/database/support/test_database.h"

namespace customer_order_books {

std::string books() {
    // The supplier text has to end with a line break, because the TBCM line is appended straight
    // after it.
    return supplier_order_books::books() + R"(TBCM code=VE description=Vendita goods=1 type=6
TBTD code=DT description="Documento di trasporto" kind=1 stock_causal=VE
TBTD code=FT description=Fattura kind=2 stock_causal=VE
DBMG code=VITL description="Vite con rondella" type=3
DBCF code=C00001 name="Cliente Alfa"
)";
}

// The article's code doubles as its description. The row's master and number are left unset here.
DBRORow order_row(std::string_view article, int ordered) {
    DBRORow row{};
    row.article = Text<16>(article);
    row.description = Text<40>(article);
    row.quantity = pieces(ordered);
    row.flags = static_cast<OrderRowFlags>(0xF);
    return row;
}

DBRORow text_row(std::string_view text) {
    DBRORow row{};
    // Sixteen # signs fill the whole article code of a text row, which gets no quantity.
    row.article = Text<16>("################");
    row.description = Text<40>(text);
    row.flags = OrderRowFlags::Printed;
    return row;
}

db::Request<DBORRecord> customer_order(std::vector<DBRORow> rows, OrderStateFlags state) {
    db::Request<DBORRecord> order;
    order.record.customer = Text<6>("C00001");
    order.record.date = march(5);
    order.record.progressive = 12;
    order.record.state = state;
    order.rows = std::move(rows);
    return order;
}

db::WithRows<DBORRecord> stored_order(RecordId order) {
    db::Request<DBORRecord> stored;
    must(stored.load(order));
    return {stored.record, stored.rows};
}

DBRORow row_of(RecordId order, int number) {
    DBRORow row;
    // The key is the order's id together with the row's number, and numbers count from 1.
    must(db::required(db::find(row, CustomerOrderRowKey::by_master, static_cast<std::int32_t>(order),
                               static_cast<std::int16_t>(number))));
    return row;
}

DBRMRow linked(std::string_view article, int count, std::int32_t order, int order_row) {
    DBRMRow row{};
    row.article = Text<16>(article);
    // Both quantities get the same count.
    row.quantity = row.fiscal_quantity = pieces(count);
    row.order = order;
    row.order_row = static_cast<std::int16_t>(order_row);
    return row;
}

db::Request<DBMVRecord> unload(std::vector<DBRMRow> rows, DayNumber day) {
    db::Request<DBMVRecord> request;
    request.record.causal = Text<4>("VE");
    request.record.type = MovementType::Unload;
    request.record.date = day;
    request.record.party = Text<6>("C00001");
    request.rows = std::move(rows);
    return request;
}

DBRIRow delivered(std::string_view article, int count, std::int32_t order, int order_row) {
    DBRIRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    row.order = order;
    row.order_row = static_cast<std::int16_t>(order_row);
    return row;
}

db::Request<DBDFRecord> delivery_note(std::vector<DBRIRow> rows, DayNumber day) {
    db::Request<DBDFRecord> request;
    request.record.type = Text<2>("DT");
    request.record.kind = DocumentKind::DeliveryNote;
    request.record.date = day;
    request.record.customer = Text<6>("C00001");
    request.record.causal = Text<4>("VE");
    request.rows = std::move(rows);
    return request;
}

db::Request<DBDFRecord> deferred_invoice(std::vector<DBRIRow> rows) {
    // Starts as a delivery note of 31 March, which keeps the customer and the causal VE, then
    // becomes an invoice by overwriting type, kind and flags.
    db::Request<DBDFRecord> request = delivery_note(std::move(rows), march(31));
    request.record.type = Text<2>("FT");
    request.record.kind = DocumentKind::Invoice;
    request.record.flags = DocumentFlags::Deferred;
    return request;
}

} // namespace customer_order_books
