// The stock reports over 20,000 articles and 200,000 movement rows, each written to a text file: the valuation at an
// until-day, which adds each article's rows up to that day to its take-over, takes at most ten times one pass of
// sqlite3 that sums the same rows joined to their movements by article; and the LIFO/FIFO list of one article with
// 20,000 rows, each printed with its values, takes at most fifteen times the list of one with 2,000, since each row
// costs the same however long the history before it. Each side makes its books in a process of its own and is timed
// on them, the fastest of three runs after one that warms the pages.
#include "app/program.h"
#include "app/warehouse/reports/warehouse_lists.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int article_count = 20'000;
constexpr int row_count = 200'000;
constexpr int rows_per_movement = 4;

std::string article_code(int n) {
    char code[17];
    std::snprintf(code, sizeof code, "ART%06d", n);
    return code;
}

DayNumber day_of(int movement, int movements) { return DTDayFromYMD(2026, 1, 1) + movement * 360 / movements; }
DayNumber until_day() { return DTDayFromYMD(2026, 6, 30); }

/// Loads and, one in three, unloads; the rows of each movement name articles far apart.
bool is_load(int movement) { return movement % 3 != 2; }
int article_of(int movement, int row) { return (movement * 7 + row * 5003) % article_count; }
int quantity_of(int movement, int row) { return 1 + (movement + row) % 9; }
std::int64_t cents_of(int movement, int row) { return 100 + (movement * 31 + row) % 900; }

/// Rows for `articles` articles: `rows` of them in movements of `per_movement` rows.
ErrorCode fill_books(int articles, int rows, int per_movement, bool single_article) {
    db::Transaction transaction;
    for (int n = 0; n < articles; ++n) {
        DBMGRecord article{};
        article.code = Text<16>(article_code(n));
        article.description = Text<40>("Articolo " + std::to_string(n));
        article.type = ArticleType::Standard;
        article.is_stocked = YesNo::Yes;
        TRY(db::append(article));
    }
    const int movements = rows / per_movement;
    for (int movement = 0; movement < movements; ++movement) {
        DBMVRecord head{};
        head.date = day_of(movement, movements);
        head.type = is_load(movement) ? MovementType::Load : MovementType::Unload;
        head.causal = is_load(movement) ? "CF" : "SC";
        (is_load(movement) ? head.entry_warehouse : head.exit_warehouse) = "01";
        (is_load(movement) ? head.entry_deposit : head.exit_deposit) = "01";
        const RecordId id = TRY_VALUE(db::append(head));
        for (int row = 0; row < per_movement; ++row) {
            DBRMRow line{};
            line.head.master = id;
            line.article = Text<16>(article_code(single_article ? 0 : article_of(movement, row)));
            line.date = head.date;
            line.quantity = line.fiscal_quantity = Quantity::from_units(quantity_of(movement, row), 0);
            line.unit_value.second = line.fiscal_unit_value.second = Amount::from_units(cents_of(movement, row), 2);
            TRY(db::append(line));
        }
    }
    return transaction.commit();
}

/// The books in the program's format, in the current folder.
std::string make_books(int articles, int rows, int per_movement, bool single_article) {
    const db::Location location = db::Location::file(std::filesystem::current_path() / "books.moxl");
    make_preset_books(location, [&] { return fill_books(articles, rows, per_movement, single_article); });
    return location.address;
}

/// The report in the program on the books, once to warm the pages and then the fastest of three.
double program_seconds(const std::string& books, const std::function<PrintOutcome()>& report) {
    setenv("MOXAL_STEP_SECONDS", "0", 1);
    Driver driver(moxal_main_proc, {books});
    double seconds = -1;
    driver.call([&] {
        if (report() != PrintOutcome::Completed)
            return;
        seconds = fastest_of(3, [&] {
            const auto start = std::chrono::steady_clock::now();
            const bool done = report() == PrintOutcome::Completed;
            return done ? seconds_since(start) : -1.0;
        });
    });
    return seconds;
}

std::string output_file() { return (std::filesystem::current_path() / "lista.txt").string(); }

double valuation_seconds() {
    return in_child([] {
        const Sandbox sandbox;
        const std::string books = make_books(article_count, row_count, rows_per_movement, false);
        return program_seconds(books, [] {
            return print_warehouse_list({.kind = ArticleListKind::Valuation, .until = until_day(), .with_zero = true},
                                        {}, output_file());
        });
    });
}

/// The same rows as tables of sqlite3.
void fill_sqlite(const std::filesystem::path& file) {
    std::string script = "CREATE TABLE heads (number INTEGER PRIMARY KEY, type INTEGER, date INTEGER);\n"
                         "CREATE TABLE rows (movement INTEGER, article TEXT, date INTEGER, quantity NUMERIC, "
                         "unit_value NUMERIC);\nCREATE INDEX rows_by_article ON rows (article, date);\nBEGIN;\n";
    const int movements = row_count / rows_per_movement;
    for (int movement = 0; movement < movements; ++movement) {
        const std::string number = std::to_string(movement + 1);
        const std::string day = std::to_string(day_of(movement, movements).value());
        script += "INSERT INTO heads VALUES (" + number + ", " + (is_load(movement) ? "1" : "2") + ", " + day + ");\n";
        for (int row = 0; row < rows_per_movement; ++row) {
            const std::int64_t cents = cents_of(movement, row);
            script += "INSERT INTO rows VALUES (" + number + ", '" + article_code(article_of(movement, row)) + "', " +
                      day + ", " + std::to_string(quantity_of(movement, row)) + ", " + std::to_string(cents / 100) +
                      "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10) + ");\n";
        }
    }
    script += "COMMIT;\n";
    write_file("books.sql", script);
    if (run_program({"sqlite3", file.string(), ".read books.sql"}).exit_code != 0)
        throw std::runtime_error("sqlite3 could not make the books");
}

double sqlite_seconds() {
    return in_child([] {
        const Sandbox sandbox;
        fill_sqlite("books.sqlite");
        const std::string query =
            "SELECT r.article, sum(CASE h.type WHEN 1 THEN r.quantity ELSE -r.quantity END), "
            "sum(CASE h.type WHEN 1 THEN r.quantity * r.unit_value ELSE 0 END) FROM rows r JOIN heads h ON "
            "h.number = r.movement WHERE r.date <= " +
            std::to_string(until_day().value()) + " GROUP BY r.article";
        const auto run = [&] {
            const ProgramResult result = run_program({"sqlite3", "books.sqlite", ".output lista.txt", query});
            return result.exit_code == 0 && std::filesystem::file_size("lista.txt") > 0;
        };
        if (!run())
            return -1.0;
        return fastest_of(3, [&] {
            const auto start = std::chrono::steady_clock::now();
            return run() ? seconds_since(start) : -1.0;
        });
    });
}

double lifo_fifo_seconds(int rows) {
    return in_child([rows] {
        const Sandbox sandbox;
        const std::string books = make_books(1, rows, 1, true);
        return program_seconds(books, [] {
            WarehouseListSelection selection{.kind = ArticleListKind::Valuation,
                                             .method = ValuationMethod::LifoFifo,
                                             .with_zero = true,
                                             .detail = true};
            return print_warehouse_list_lifo_fifo(selection, {}, output_file());
        });
    });
}

const Comparison valuation("warehouse.valuation at an until-day against one pass of sqlite3", 10,
                           measured_once("warehouse.valuation", "the valuation of 20,000 articles at an until-day",
                                         valuation_seconds),
                           measured_once("warehouse.valuation", "one pass of sqlite3 over 200,000 rows",
                                         sqlite_seconds));

const Comparison lifo_fifo("warehouse.lifo_fifo of 20,000 rows against 2,000", 15,
                           measured_once("warehouse.lifo_fifo", "the LIFO/FIFO list of 20,000 rows",
                                         [] { return lifo_fifo_seconds(20'000); }),
                           measured_once("warehouse.lifo_fifo", "the LIFO/FIFO list of 2,000 rows",
                                         [] { return lifo_fifo_seconds(2'000); }));

} // namespace
