// The stock check over 20,000 articles in two warehouses and 200,000 movement rows, written to a text file: the
// provisional check, which rebuilds every article's totals in each warehouse from its rows, takes at most ten times
// one pass of sqlite3 that sums the same rows joined to their movements by article and warehouse, and at most twelve
// times the check of a tenth of the books. Each side makes its books in a process of its own and is timed on them,
// the fastest of three runs after a definitive one that writes the totals the rows give.
#include "app/program.h"
#include "app/warehouse/utilities/stock_check.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/core/tbma.h"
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
/// Movements alternate between the two warehouses.
const char* warehouse_of(int movement) { return movement % 2 == 0 ? "01" : "02"; }

/// Loads and, one in three, unloads; the rows of each movement name articles far apart.
bool is_load(int movement) { return movement % 3 != 2; }
int article_of(int movement, int row, int articles) { return (movement * 7 + row * 5003) % articles; }
int quantity_of(int movement, int row) { return 1 + (movement + row) % 9; }
std::int64_t cents_of(int movement, int row) { return 100 + (movement * 31 + row) % 900; }

/// Rows for `articles` articles: `rows` of them in movements of `per_movement` rows.
ErrorCode fill_books(int articles, int rows, int per_movement) {
    db::Transaction transaction;
    TBMARecord second{};
    second.code = "02";
    second.description = Text<40>("Deposito");
    TRY(db::append(second));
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
        (is_load(movement) ? head.entry_warehouse : head.exit_warehouse) = warehouse_of(movement);
        (is_load(movement) ? head.entry_deposit : head.exit_deposit) = "01";
        const RecordId id = TRY_VALUE(db::append(head));
        for (int row = 0; row < per_movement; ++row) {
            DBRMRow line{};
            line.head.master = id;
            line.article = Text<16>(article_code(article_of(movement, row, articles)));
            line.date = head.date;
            line.quantity = line.fiscal_quantity = Quantity::from_units(quantity_of(movement, row), 0);
            line.unit_value.second = line.fiscal_unit_value.second = Amount::from_units(cents_of(movement, row), 2);
            TRY(db::append(line));
        }
    }
    return transaction.commit();
}

/// The books in the program's format, in the current folder.
std::string make_books(int articles, int rows, int per_movement) {
    const db::Location location = db::Location::file(std::filesystem::current_path() / "books.moxl");
    make_preset_books(location, [&] { return fill_books(articles, rows, per_movement); });
    return location.address;
}

std::string output_file() { return (std::filesystem::current_path() / "verifica.txt").string(); }

/// The provisional check in the program on the books, after a definitive one has written what the rows give: the
/// fastest of three, each of which must find nothing.
double check_seconds(int articles, int rows) {
    return in_child([articles, rows] {
        const Sandbox sandbox;
        const std::string books = make_books(articles, rows, rows_per_movement);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {books});
        double seconds = -1;
        driver.call([&] {
            if (run_stock_check(true, output_file()).outcome != PrintOutcome::Completed)
                return;
            seconds = fastest_of(3, [&] {
                const auto start = std::chrono::steady_clock::now();
                const StockCheckResult result = run_stock_check(false, output_file());
                const bool clean = result.outcome == PrintOutcome::Completed && result.different == 0;
                return clean ? seconds_since(start) : -1.0;
            });
        });
        return seconds;
    });
}

/// The same rows as tables of sqlite3.
void fill_sqlite(const std::filesystem::path& file) {
    std::string script = "CREATE TABLE heads (number INTEGER PRIMARY KEY, type INTEGER, date INTEGER, warehouse "
                         "TEXT);\n"
                         "CREATE TABLE rows (movement INTEGER, article TEXT, date INTEGER, quantity NUMERIC, "
                         "unit_value NUMERIC);\nCREATE INDEX rows_by_article ON rows (article, date);\nBEGIN;\n";
    const int movements = row_count / rows_per_movement;
    for (int movement = 0; movement < movements; ++movement) {
        const std::string number = std::to_string(movement + 1);
        const std::string day = std::to_string(day_of(movement, movements).value());
        script += "INSERT INTO heads VALUES (" + number + ", " + (is_load(movement) ? "1" : "2") + ", " + day + ", '" +
                  warehouse_of(movement) + "');\n";
        for (int row = 0; row < rows_per_movement; ++row) {
            const std::int64_t cents = cents_of(movement, row);
            script += "INSERT INTO rows VALUES (" + number + ", '" +
                      article_code(article_of(movement, row, article_count)) + "', " + day + ", " +
                      std::to_string(quantity_of(movement, row)) + ", " + std::to_string(cents / 100) + "." +
                      std::to_string(cents % 100 / 10) + std::to_string(cents % 10) + ");\n";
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
            "SELECT r.article, h.warehouse, sum(CASE h.type WHEN 1 THEN r.quantity ELSE -r.quantity END), "
            "sum(CASE h.type WHEN 1 THEN r.quantity * r.unit_value ELSE 0 END) FROM rows r JOIN heads h ON "
            "h.number = r.movement GROUP BY r.article, h.warehouse";
        const auto run = [&] {
            const ProgramResult result = run_program({"sqlite3", "books.sqlite", ".output somme.txt", query});
            return result.exit_code == 0 && std::filesystem::file_size("somme.txt") > 0;
        };
        if (!run())
            return -1.0;
        return fastest_of(3, [&] {
            const auto start = std::chrono::steady_clock::now();
            return run() ? seconds_since(start) : -1.0;
        });
    });
}

const Comparison against_sqlite("warehouse.stock_check against one pass of sqlite3", 10,
                                measured_once("warehouse.stock_check", "the stock check of 20,000 articles",
                                              [] { return check_seconds(article_count, row_count); }),
                                measured_once("warehouse.stock_check", "one pass of sqlite3 over 200,000 rows",
                                              sqlite_seconds));

const Comparison against_tenth("warehouse.stock_check of all the books against a tenth", 12,
                               measured_once("warehouse.stock_check", "the stock check of 20,000 articles",
                                             [] { return check_seconds(article_count, row_count); }),
                               measured_once("warehouse.stock_check", "the stock check of 2,000 articles",
                                             [] { return check_seconds(article_count / 10, row_count / 10); }));

} // namespace
