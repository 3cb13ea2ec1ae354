// The provisional order check over 10,000 articles and 50,000 open order rows (40,000 of customers' orders and 10,000
// of suppliers', in orders of ten rows), one row in four delivered in part by a movement row that names it, written
// to a text file: it takes at most twelve times the check of a tenth of the books. Each side makes its books in a
// process of its own and is timed on them, the fastest of three runs, each of which must find no difference; the
// records that a run reads are printed beside its time.
#include "app/orders/order_check/order_check.h"
#include "app/program.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int article_count = 10'000;
constexpr int row_count = 50'000;
constexpr int rows_per_order = 10;
/// One order row in this many belongs to a supplier's order.
constexpr int supplier_share = 5;

std::string article_code(int n) {
    char code[17];
    std::snprintf(code, sizeof code, "ART%06d", n);
    return code;
}

int article_of(int row, int articles) { return (row * 7 + row / rows_per_order * 5003) % articles; }
int ordered_of(int row) { return 5 + row % 11; }
/// What the movement row that names it delivers of every fourth row.
int delivered_of(int row) { return row % 4 == 0 ? 1 + row % 3 : 0; }

template <class Head, class Row>
ErrorCode write_orders(int first_row, int orders, int articles, std::int32_t link_bit, std::vector<int>& open) {
    for (int order = 0; order < orders; ++order) {
        Head head{};
        head.date = DTDayFromYMD(2026, 3, 5);
        head.state = OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled;
        head.status = OrderStatus::PartlyFulfilled;
        const RecordId id = TRY_VALUE(db::append(head));
        DBMVRecord movement{};
        movement.date = DTDayFromYMD(2026, 3, 10);
        movement.type = link_bit == 0 ? MovementType::Unload : MovementType::Load;
        movement.causal = link_bit == 0 ? "SC" : "CF";
        (link_bit == 0 ? movement.exit_warehouse : movement.entry_warehouse) = "01";
        (link_bit == 0 ? movement.exit_deposit : movement.entry_deposit) = "01";
        const RecordId movement_id = TRY_VALUE(db::append(movement));
        int movement_rows = 0;
        for (int n = 0; n < rows_per_order; ++n) {
            const int number = first_row + order * rows_per_order + n;
            const int article = article_of(number, articles);
            Row row{};
            row.head.master = id;
            row.head.number = static_cast<std::int16_t>(n + 1);
            row.article = Text<16>(article_code(article));
            row.quantity = Quantity::from_units(ordered_of(number), 0);
            row.delivered = Quantity::from_units(delivered_of(number), 0);
            row.flags =
                OrderRowFlags::Counted | (delivered_of(number) > 0 ? OrderRowFlags::PartlyFulfilled : OrderRowFlags{});
            TRY(db::append(row));
            open[static_cast<std::size_t>(article)] += ordered_of(number) - delivered_of(number);
            if (delivered_of(number) == 0)
                continue;
            DBRMRow line{};
            line.head.master = movement_id;
            line.head.number = static_cast<std::int16_t>(++movement_rows);
            line.article = row.article;
            line.date = movement.date;
            line.quantity = line.fiscal_quantity = row.delivered;
            line.order = id | link_bit;
            line.order_row = static_cast<std::int16_t>(n + 1);
            TRY(db::append(line));
        }
    }
    return ok;
}

/// The articles, with the committed and ordered quantities that the open rows give, and the orders of both kinds.
ErrorCode fill_books(int articles, int rows) {
    db::Transaction transaction;
    std::vector<int> committed(static_cast<std::size_t>(articles)), on_order(static_cast<std::size_t>(articles));
    const int orders = rows / rows_per_order;
    const int supplier_orders = orders / supplier_share;
    TRY((write_orders<DBORRecord, DBRORow>(0, orders - supplier_orders, articles, 0, committed)));
    TRY((write_orders<DBAQRecord, DBRARow>((orders - supplier_orders) * rows_per_order, supplier_orders, articles,
                                           0x40000000, on_order)));
    for (int n = 0; n < articles; ++n) {
        DBMGRecord article{};
        article.code = Text<16>(article_code(n));
        article.description = Text<40>("Articolo " + std::to_string(n));
        article.type = ArticleType::Standard;
        article.is_stocked = YesNo::Yes;
        article.ordered_by_customers = Quantity::from_units(committed[static_cast<std::size_t>(n)], 0);
        article.ordered_from_suppliers = Quantity::from_units(on_order[static_cast<std::size_t>(n)], 0);
        TRY(db::append(article));
    }
    return transaction.commit();
}

/// The books in the program's format, in the current folder.
std::string make_books(int articles, int rows) {
    const db::Location location = db::Location::file(std::filesystem::current_path() / "books.moxl");
    make_preset_books(location, [&] { return fill_books(articles, rows); });
    return location.address;
}

double check_seconds(int articles, int rows) {
    return in_child([articles, rows] {
        const Sandbox sandbox;
        const std::string books = make_books(articles, rows);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {books});
        double seconds = -1;
        std::int64_t read = 0;
        driver.call([&] {
            const std::string output = (std::filesystem::current_path() / "verifica.txt").string();
            seconds = fastest_of(3, [&] {
                const auto start = std::chrono::steady_clock::now();
                const OrderCheckResult result = run_order_check(1, output);
                read = result.figures.records_read;
                const bool clean = result.outcome == PrintOutcome::Completed && result.figures.order_lines == 0 &&
                                   result.figures.article_lines == 0;
                return clean ? seconds_since(start) : -1.0;
            });
        });
        std::fprintf(stderr, "orders.order_check of %d articles and %d order rows: %lld records read, %.3f s\n",
                     articles, rows, static_cast<long long>(read), seconds);
        return seconds;
    });
}

const Comparison against_tenth("orders.order_check of all the books against a tenth", 12,
                               measured_once("orders.order_check", "the provisional order check of 50,000 order rows",
                                             [] { return check_seconds(article_count, row_count); }),
                               measured_once("orders.order_check", "the provisional order check of 5,000 order rows",
                                             [] { return check_seconds(article_count / 10, row_count / 10); }));

} // namespace
