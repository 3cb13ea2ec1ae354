// A supplier order of 100 rows, and the load of 100 rows that receives it, are stored while the buyer waits: each
// store reads the loads that name the order, and each load the order's rows, by their keys, and both move the
// articles' quantity on order. In a company with 50,000 order rows the two take at most twice as long as with 5,000.
#include "benchmarks/databases/filled_databases.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/connection.h"
#include "database/database.h"
#include "records/orders/dbaq.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/supplier_order_books.h"
#include "tests/database/support/test_database.h"

#include <cstdio>

namespace {

using namespace supplier_order_books;

constexpr int runs = 5;
constexpr int rows_per_order = 100;
constexpr int articles = 100;
constexpr int rows_per_stored_order = 50;

Text<16> code_of(int number) {
    char code[16];
    std::snprintf(code, sizeof code, "B%05d", number);
    return Text<16>(code);
}

/// The articles, the load causal, and confirmed orders of 50 rows each, written raw, every tenth one received in
/// part by a load.
void fill(int order_rows) {
    TBCMRecord causal{};
    causal.code = Text<4>("O2");
    causal.description = "Acquisto";
    causal.goods = CausalGoods::Own;
    causal.type = StockCausalType::Purchase;
    must(db::append(causal));
    for (int number = 0; number < articles; ++number) {
        DBMGRecord article{};
        article.code = code_of(number);
        article.description = Text<40>("Articolo " + std::to_string(number));
        article.type = ArticleType::Standard;
        must(db::append(article));
    }
    const int orders = order_rows / rows_per_stored_order;
    int loads = 0;
    for (int order = 1; order <= orders; ++order) {
        DBAQRecord head{};
        head.head.number = order;
        head.supplier = Text<6>("F00001");
        head.state = OrderStateFlags::Confirmed;
        head.status = OrderStatus::Confirmed;
        const RecordId id = must(db::append(head));
        for (int number = 1; number <= rows_per_stored_order; ++number) {
            DBRARow row = order_row(code_of((order + number) % articles).view(), 10);
            row.head.master = static_cast<std::int32_t>(id);
            row.head.number = static_cast<std::int16_t>(number);
            row.flags = static_cast<OrderRowFlags>(0xF) | OrderRowFlags::Counted;
            row.supplier = head.supplier;
            must(db::append(row));
        }
        if (order % 10 != 0)
            continue;
        DBMVRecord load_head = load({}).record;
        load_head.head.number = ++loads;
        const RecordId movement = must(db::append(load_head));
        for (int number = 1; number <= rows_per_stored_order; ++number) {
            DBRMRow row = linked(code_of((order + number) % articles).view(), 2, static_cast<std::int32_t>(id), number);
            row.head.master = static_cast<std::int32_t>(movement);
            row.head.number = static_cast<std::int16_t>(number);
            must(db::append(row));
        }
    }
    // The counters stand where the numbers written end, as requests would have left them.
    set_status([&](SystemStatus& status) {
        status.last_supplier_order = orders;
        status.last_stock_movement = loads;
    });
}

FilledDatabases books_of_orders("supplier-orders");

db::Location books_with(int order_rows) {
    return books_of_orders.with("orders-" + std::to_string(order_rows), [order_rows] { fill(order_rows); });
}

/// The fastest of the runs of a new confirmed order of 100 rows and the load that receives 4 pieces of each.
double order_and_load(int order_rows) {
    db::Connection connection(definition());
    must(connection.open(books_with(order_rows)));
    std::uint64_t waits = 0;
    const double fastest = fastest_of(runs, [&] {
        auto order = supplier_order({}, OrderStateFlags::Confirmed);
        for (int number = 0; number < rows_per_order; ++number)
            order.rows.push_back(order_row(code_of(number).view(), 10));
        auto received = load({});
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        must(order.insert());
        for (int number = 0; number < rows_per_order; ++number)
            received.rows.push_back(
                linked(code_of(number).view(), 4, static_cast<std::int32_t>(order.id()), number + 1));
        must(received.insert());
        const double seconds = seconds_since(start);
        waits = connection.server_waits() - before;
        return seconds;
    });
    std::printf("orders.supplier_order_growth with %d order rows the order and its load wait %llu times\n", order_rows,
                static_cast<unsigned long long>(waits));
    return fastest;
}

const Comparison supplier_order_growth("orders.supplier_order_growth", 2.0,
                                       measured_once("orders.supplier_order_growth",
                                                     "an order of 100 rows and its load among 50,000 order rows",
                                                     [] { return order_and_load(50'000); }),
                                       measured_once("orders.supplier_order_growth", "the same among 5,000 order rows",
                                                     [] { return order_and_load(5'000); }));

} // namespace
