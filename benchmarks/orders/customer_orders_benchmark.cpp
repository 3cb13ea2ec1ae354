// A customer order of 100 rows, the delivery note of 100 rows that delivers it, and the order's save with a text row
// put in above the others are stored while the salesperson waits: each store of the order reads the movements and the
// documents that name it, and the save points all of their rows at the rows' new numbers, by their keys. In a company
// with 50,000 order rows the three take at most twice as long as with 5,000.
#include "benchmarks/databases/filled_databases.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/posting/orders/customer_orders.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/customer_order_books.h"
#include "tests/database/support/test_database.h"

#include <cstdio>

namespace {

using namespace customer_order_books;

constexpr int runs = 5;
constexpr int rows_per_order = 100;
constexpr int articles = 100;
constexpr int rows_per_stored_order = 50;

Text<16> code_of(int number) {
    char code[16];
    std::snprintf(code, sizeof code, "C%05d", number);
    return Text<16>(code);
}

/// The articles, the sale causal with its delivery note type, and confirmed orders of 50 rows each, written raw,
/// every tenth one delivered in part by a delivery note and its movement.
void fill(int order_rows) {
    TBCMRecord causal{};
    causal.code = Text<4>("VE");
    causal.description = "Vendita";
    causal.goods = CausalGoods::Own;
    causal.type = StockCausalType::Sale;
    must(db::append(causal));
    TBTDRecord type{};
    type.code = Text<2>("DT");
    type.description = Text<40>("Documento di trasporto");
    type.kind = DocumentKind::DeliveryNote;
    type.stock_causal = causal.code;
    must(db::append(type));
    for (int number = 0; number < articles; ++number) {
        DBMGRecord article{};
        article.code = code_of(number);
        article.description = Text<40>("Articolo " + std::to_string(number));
        article.type = ArticleType::Standard;
        must(db::append(article));
    }
    const int orders = order_rows / rows_per_stored_order;
    int notes = 0;
    for (int order = 1; order <= orders; ++order) {
        DBORRecord head{};
        head.head.number = order;
        head.customer = Text<6>("C00001");
        head.state = OrderStateFlags::Confirmed;
        head.status = OrderStatus::Confirmed;
        const RecordId id = must(db::append(head));
        for (int number = 1; number <= rows_per_stored_order; ++number) {
            DBRORow row = order_row(code_of((order + number) % articles).view(), 10);
            row.head.master = static_cast<std::int32_t>(id);
            row.head.number = static_cast<std::int16_t>(number);
            row.flags = static_cast<OrderRowFlags>(0xF) | OrderRowFlags::Counted;
            row.customer = head.customer;
            must(db::append(row));
        }
        if (order % 10 != 0)
            continue;
        ++notes;
        DBDFRecord note_head = delivery_note({}).record;
        note_head.head.number = notes;
        const RecordId note = must(db::append(note_head));
        DBMVRecord movement_head = unload({}).record;
        movement_head.head.number = notes;
        movement_head.document = static_cast<std::int32_t>(note);
        movement_head.flags = MovementFlags::Generated;
        const RecordId movement = must(db::append(movement_head));
        for (int number = 1; number <= rows_per_stored_order; ++number) {
            const Text<16> code = code_of((order + number) % articles);
            DBRIRow row = delivered(code.view(), 2, static_cast<std::int32_t>(id), number);
            row.head.master = static_cast<std::int32_t>(note);
            row.head.number = static_cast<std::int16_t>(number);
            must(db::append(row));
            DBRMRow moved = linked(code.view(), 2, static_cast<std::int32_t>(id), number);
            moved.head.master = static_cast<std::int32_t>(movement);
            moved.head.number = static_cast<std::int16_t>(number);
            must(db::append(moved));
        }
    }
    // The counters stand where the numbers written end, as requests would have left them.
    set_status([&](SystemStatus& status) {
        status.last_customer_order = orders;
        status.last_fiscal_document = notes;
        status.last_stock_movement = notes;
    });
}

FilledDatabases books_of_orders("customer-orders");

db::Location books_with(int order_rows) {
    return books_of_orders.with("orders-" + std::to_string(order_rows), [order_rows] { fill(order_rows); });
}

/// The fastest of the runs of a new confirmed order of 100 rows, the delivery note that delivers 4 pieces of each,
/// and the order's save with a text row on top.
double order_note_and_renumbering(int order_rows) {
    db::Connection connection(definition());
    must(connection.open(books_with(order_rows)));
    std::uint64_t waits = 0;
    const double fastest = fastest_of(runs, [&] {
        auto order = customer_order({}, OrderStateFlags::Confirmed);
        std::vector<std::int16_t> at_load{0};
        for (int number = 0; number < rows_per_order; ++number) {
            order.rows.push_back(order_row(code_of(number).view(), 10));
            at_load.push_back(static_cast<std::int16_t>(number + 1));
        }
        auto note = delivery_note({});
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        must(order.insert());
        for (int number = 0; number < rows_per_order; ++number)
            note.rows.push_back(
                delivered(code_of(number).view(), 4, static_cast<std::int32_t>(order.id()), number + 1));
        must(note.insert());
        order.rows.insert(order.rows.begin(), text_row("Consegna al mattino"));
        order.options = db::order_rows_at_load({at_load});
        must(order.update());
        const double seconds = seconds_since(start);
        waits = connection.server_waits() - before;
        return seconds;
    });
    std::printf("orders.customer_order_growth with %d order rows the order, its note and the renumbering wait %llu "
                "times\n",
                order_rows, static_cast<unsigned long long>(waits));
    return fastest;
}

const Comparison customer_order_growth(
    "orders.customer_order_growth", 2.0,
    measured_once("orders.customer_order_growth",
                  "an order of 100 rows, its delivery note and a renumbering among 50,000 order rows",
                  [] { return order_note_and_renumbering(50'000); }),
    measured_once("orders.customer_order_growth", "the same among 5,000 order rows",
                  [] { return order_note_and_renumbering(5'000); }));

} // namespace
