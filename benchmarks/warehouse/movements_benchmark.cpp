// Every store of a stock movement posts its rows into the articles' blocks in the same transaction, while the user
// waits: a movement of 100 rows may take at most four times the same row inserts and article updates written directly
// in one transaction, and changing a movement of an article with 100,000 rows at most twice as long as with 10,000,
// since the last costs are found back from the article's latest rows rather than by reading its whole year.
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/warehouse/filled_articles.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/tables/tbcm.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/test_database.h"

#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 5;

Quantity pieces(int count) { return Quantity::from_units(count, 0); }

DBRMRow movement_row(const Text<16>& article, int count) {
    DBRMRow row{};
    row.article = article;
    row.quantity = row.fiscal_quantity = pieces(count);
    row.unit_value.second = row.fiscal_unit_value.second = Amount::from_units(235, 2);
    return row;
}

DBMVRecord movement_head(std::string_view causal, MovementType type, DayNumber day) {
    DBMVRecord head{};
    head.causal = Text<4>(causal);
    head.type = type;
    head.date = day;
    head.exit_warehouse = head.entry_warehouse = "01";
    head.exit_deposit = head.entry_deposit = "01";
    return head;
}

/// A purchase causal and a sale causal beside the articles.
void add_causals() {
    for (const auto& [code, type] : {std::pair{"CF", StockCausalType::Purchase}, {"SC", StockCausalType::Sale}}) {
        TBCMRecord causal{};
        causal.code = Text<4>(code);
        causal.description = "Causale";
        causal.goods = CausalGoods::Own;
        causal.type = type;
        must(db::append(causal));
    }
}

DayNumber day_of_year(int day) { return *day_from_calendar({2025, 1, 1}) + day; }

/// The fastest of the runs of `send`, each after its `prepare`; `waits` gets how often the last one waited.
double fastest_send(db::Connection& connection, const std::function<void()>& prepare,
                    const std::function<ErrorCode()>& send, std::uint64_t& waits) {
    return fastest_of(runs, [&] {
        prepare();
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        must(send());
        const double seconds = seconds_since(start);
        waits = connection.server_waits() - before;
        return seconds;
    });
}

// Storing a movement of 100 rows

constexpr int rows_per_movement = 100;

ArticleDatabases hundred_articles("movement-store");

db::Location store_books() {
    const db::Location location = hundred_articles.with(rows_per_movement);
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    if (must(db::find_id(StockCausalKey::by_code, Text<4>("CF"))) == 0)
        add_causals();
    return location;
}

db::Request<DBMVRecord> purchase_of_every_article(int day) {
    db::Request<DBMVRecord> request;
    request.record = movement_head("CF", MovementType::Load, day_of_year(day));
    for (int number = 0; number < rows_per_movement; ++number)
        request.rows.push_back(movement_row(article_code(number), 1 + number));
    return request;
}

double store_in_program() {
    db::Connection connection(db::program_definition());
    must(connection.open(store_books()));
    int day = 0;
    std::uint64_t waits = 0;
    db::Request<DBMVRecord> request;
    const double fastest = fastest_send(
        connection, [&] { request = purchase_of_every_article(++day); }, [&] { return request.insert(); }, waits);
    std::printf("warehouse.movement_store the insert of %d rows waits %llu times for the server\n", rows_per_movement,
                static_cast<unsigned long long>(waits));
    return fastest;
}

/// The head, its rows and one write of each article, as raw writes with no rule around them.
double store_directly() {
    db::Connection connection(db::program_definition());
    must(connection.open(store_books()));
    int day = 0;
    return fastest_of(runs, [&] {
        const auto request = purchase_of_every_article(++day);
        const auto start = std::chrono::steady_clock::now();
        db::Transaction transaction;
        DBMVRecord head = request.record;
        const RecordId id = must(db::append(head));
        std::int16_t number = 0;
        for (DBRMRow row : request.rows) {
            row.head.master = static_cast<std::int32_t>(id);
            row.head.number = ++number;
            must(db::append(row));
            DBMGRecord article;
            const RecordId article_id = must(db::required(db::find(article, ArticleKey::by_code, row.article)));
            article.stock[0].latest.purchases.quantity = row.fiscal_quantity;
            must(db::put(article, article_id));
        }
        must(transaction.commit());
        return seconds_since(start);
    });
}

const Comparison movement_store("warehouse.movement_store", 4.0,
                                measured_once("warehouse.movement_store", "a movement of 100 rows through its rules",
                                              store_in_program),
                                measured_once("warehouse.movement_store", "the same rows and article writes directly",
                                              store_directly));

// Changing a movement of an article with many rows

constexpr int rows_per_head = 10;

/// One article whose purchases and sales, ten rows each, fill the year.
db::Location long_history(ArticleDatabases& databases, int rows) {
    const db::Location location = databases.with(1);
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    if (must(db::count(DBMVRecord::archive_code)) > 0)
        return location;
    add_causals();
    db::Transaction transaction;
    const int heads = rows / rows_per_head;
    for (int i = 0; i < heads; ++i) {
        const bool is_purchase = i % 2 == 0;
        const DayNumber day = day_of_year(i * 360 / heads);
        DBMVRecord head =
            is_purchase ? movement_head("CF", MovementType::Load, day) : movement_head("SC", MovementType::Unload, day);
        head.head.number = i + 1;
        const RecordId id = must(db::append(head));
        for (int number = 1; number <= rows_per_head; ++number) {
            DBRMRow row = movement_row(article_code(0), 1);
            row.head.master = static_cast<std::int32_t>(id);
            row.head.number = static_cast<std::int16_t>(number);
            row.date = day;
            must(db::append(row));
        }
    }
    must(transaction.commit());
    return location;
}

ArticleDatabases ten_thousand("movement-change-10000");
ArticleDatabases hundred_thousand("movement-change-100000");

/// A movement in the middle of the year, whose quantities change back and forth.
double change_in(ArticleDatabases& databases, int rows) {
    db::Connection connection(db::program_definition());
    must(connection.open(long_history(databases, rows)));
    const RecordId middle = must(db::find_id(StockMovementKey::by_date, day_of_year(180)));
    db::Request<DBMVRecord> purchase;
    must(purchase.load(middle));
    int count = 0;
    std::uint64_t waits = 0;
    const double fastest = fastest_send(
        connection,
        [&] {
            for (DBRMRow& row : purchase.rows)
                row.fiscal_quantity = row.quantity = pieces(1 + ++count % 2);
        },
        [&] { return purchase.update(); }, waits);
    std::printf("warehouse.movement_change_growth with %d rows of the article the change waits %llu times\n", rows,
                static_cast<unsigned long long>(waits));
    return fastest;
}

const Comparison
    movement_change_growth("warehouse.movement_change_growth", 2.0,
                           measured_once("warehouse.movement_change_growth", "a change of an article with 100,000 rows",
                                         [] { return change_in(hundred_thousand, 100'000); }),
                           measured_once("warehouse.movement_change_growth", "a change of an article with 10,000 rows",
                                         [] { return change_in(ten_thousand, 10'000); }));

} // namespace
