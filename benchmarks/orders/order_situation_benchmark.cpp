// The situation of the customers' orders by article ("Riepilogativa") over 50,000 confirmed order rows of 500
// customers, in orders of ten rows, each customer ordering ten articles of its own again and again (so that the
// summary has a line for every ten rows), written to a text file: sales print it to see what is still to deliver, so it
// takes at most twelve times the situation of a tenth of the books, and at most ten times the same sums that SQLite
// gives reading the rows alone. A customer's card shows its hundred rows at once: in the large company at most twice
// as long as in the small one. Each side makes its books in a process of its own; the fastest of three runs counts.
#include "app/orders/order_situations/order_situations.h"
#include "app/program.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/core/client.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int row_count = 50'000;
constexpr int rows_per_order = 10;
constexpr int rows_per_customer = 100;
constexpr int article_count = 1'000;
constexpr int runs = 3;

std::string numbered(const char* prefix, int n) {
    char code[17];
    std::snprintf(code, sizeof code, "%s%05d", prefix, n);
    return code;
}

/// A customer's rows go to its ten articles in turn.
int article_of(int row) { return (row / rows_per_customer * 37 + row % 10) % article_count; }
int ordered_of(int row) { return 5 + row % 11; }
int delivered_of(int row) { return row % 4 == 0 ? 1 + row % 3 : 0; }

/// Customers of a hundred rows each, so that a card shows as much in both companies.
ErrorCode fill_books(int rows) {
    db::Transaction transaction;
    for (int n = 0; n < article_count; ++n) {
        DBMGRecord article{};
        article.code = Text<16>(numbered("ART", n));
        article.description = Text<40>("Articolo " + std::to_string(n));
        TRY(db::append(article));
    }
    for (int n = 0; n < rows / rows_per_customer; ++n) {
        DBCFRecord customer{};
        customer.code = Text<6>(numbered("C", n));
        customer.name = Text<40>("Cliente " + std::to_string(n));
        TRY(db::append(customer));
    }
    for (int order = 0; order < rows / rows_per_order; ++order) {
        const int first = order * rows_per_order;
        DBORRecord head{};
        head.customer = Text<6>(numbered("C", first / rows_per_customer));
        head.date = DTDayFromYMD(2026, 3, 5);
        head.progressive = order + 1;
        head.state = OrderStateFlags::Confirmed;
        const RecordId id = TRY_VALUE(db::append(head));
        for (int n = 0; n < rows_per_order; ++n) {
            const int number = first + n;
            DBRORow row{};
            row.head.master = id;
            row.head.number = static_cast<std::int16_t>(n + 1);
            row.article = Text<16>(numbered("ART", article_of(number)));
            row.quantity = Quantity::from_units(ordered_of(number), 0);
            row.delivered = Quantity::from_units(delivered_of(number), 0);
            row.net_unit_price = {Amount::from_units(125 + number % 300, 2), Amount::from_units(125, 2)};
            row.flags = OrderRowFlags::Counted;
            row.customer = head.customer;
            row.order_date = head.date;
            row.progressive = head.progressive;
            TRY(db::append(row));
        }
    }
    return transaction.commit();
}

db::Location make_books(int rows) {
    const db::Location location = db::Location::file(std::filesystem::current_path() / "books.moxl");
    make_preset_books(location, [&] { return fill_books(rows); });
    return location;
}

/// The program, started on its books, times one print inside it.
double in_program(int rows, const std::function<PrintOutcome(const std::string& file)>& print) {
    return in_child([rows, print] {
        const Sandbox sandbox;
        const db::Location books = make_books(rows);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {books.address});
        double seconds = -1;
        driver.call([&] {
            const std::string output = (std::filesystem::current_path() / "situazione.txt").string();
            seconds = fastest_of(runs, [&] {
                const auto start = std::chrono::steady_clock::now();
                const PrintOutcome outcome = print(output);
                const double taken = seconds_since(start);
                const bool filled = std::filesystem::file_size(output) > 0;
                return outcome == PrintOutcome::Completed && filled ? taken : -1.0;
            });
        });
        return seconds;
    });
}

double summary_seconds(int rows) {
    return in_program(rows, [](const std::string& file) {
        return print_customer_order_situation({.exposition = SituationExposition::Summary}, {}, file);
    });
}

double card_seconds(int rows) {
    return in_program(rows, [](const std::string& file) { return print_customer_open_rows("C00001", file); });
}

/// The same sums by customer and article from the rows' records as SQLite reads them, in the order of their
/// storage, with nothing else read.
double sums_in_sqlite() {
    return in_child([] {
        const Sandbox sandbox;
        const db::Location location = make_books(row_count);
        db::StoreId store{};
        {
            db::Connection connection(db::program_definition());
            must(connection.open(location));
            const auto session = db::current_session();
            const db::Archive& archive = *session->catalogue.find(DBRORow::archive_code);
            store = {archive.number, must(session->owner_of(archive))};
        }
        sqlite3* database = nullptr;
        sqlite3_open(location.address.c_str(), &database);
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(database, "SELECT data FROM records WHERE ref >= ?1 AND ref < ?2", -1, &read, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(database));
        const double fastest = fastest_of(runs, [&] {
            const auto start = std::chrono::steady_clock::now();
            struct Sums {
                Quantity ordered, to_fulfil;
                Amount value;
            };
            std::map<std::pair<std::string, std::string>, Sums> sums;
            sqlite3_bind_int64(read, 1, store.ref(1));
            sqlite3_bind_int64(read, 2, store.end_ref());
            int read_rows = 0;
            while (sqlite3_step(read) == SQLITE_ROW) {
                DBRORow row{};
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(read, 0));
                std::memcpy(&row, sqlite3_column_blob(read, 0), std::min(size, sizeof row));
                Sums& line = sums[{std::string(row.customer.view()), std::string(row.article.view())}];
                Quantity open = row.quantity;
                (void)DNSubtract(ScaleRule::Larger, Rounding::Cut, row.delivered, open);
                (void)DNSubtract(ScaleRule::Larger, Rounding::Cut, row.not_deliverable, open);
                Amount value = row.net_unit_price.first;
                (void)DNMultiply(ScaleRule::Larger, Rounding::Cut, open, value);
                (void)DNAdd(ScaleRule::Larger, Rounding::Cut, row.quantity, line.ordered);
                (void)DNAdd(ScaleRule::Larger, Rounding::Cut, open, line.to_fulfil);
                (void)DNAdd(ScaleRule::Larger, Rounding::Cut, value, line.value);
                ++read_rows;
            }
            sqlite3_reset(read);
            const double seconds = seconds_since(start);
            return read_rows == row_count && !sums.empty() ? seconds : -1.0;
        });
        sqlite3_finalize(read);
        sqlite3_close(database);
        return fastest;
    });
}

const Comparison against_tenth("orders.order_situation of all the books against a tenth", 12,
                               measured_once("orders.order_situation", "the summary of 50,000 order rows",
                                             [] { return summary_seconds(row_count); }),
                               measured_once("orders.order_situation", "the summary of 5,000 order rows",
                                             [] { return summary_seconds(row_count / 10); }));

const Comparison against_sqlite("orders.order_situation against SQLite's sums", 10,
                                measured_once("orders.order_situation", "the summary of 50,000 order rows",
                                              [] { return summary_seconds(row_count); }),
                                measured_once("orders.order_situation",
                                              "the same sums of 50,000 rows read by SQLite alone", sums_in_sqlite));

const Comparison card_against_small("orders.order_situation of a card in a large company against a small one", 2,
                                    measured_once("orders.order_situation", "a customer's card among 50,000 order rows",
                                                  [] { return card_seconds(row_count); }),
                                    measured_once("orders.order_situation", "a customer's card among 5,000 order rows",
                                                  [] { return card_seconds(row_count / 10); }));

} // namespace
