// The catalogue price of all of 20,000 articles raised by 10%: the program, which reads, changes and writes each
// article in a transaction of its own and commits them in batches, may take at most five times as long as SQLite
// rewriting the same rows in one transaction, each read and written back with its price changed.
#include "app/warehouse/utilities/prices.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/warehouse/filled_articles.h"
#include "database/core/client.h"
#include "database/database.h"
#include "database/posting/company.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"

#include <sqlite3.h>

#include <cstddef>
#include <stdexcept>

namespace {

constexpr int articles = 20'000;
constexpr int runs = 3;

ArticleDatabases filled("price-change");

// Reads the current session, so a connection must be open when this is called, and `code` must be
// in its catalogue.
db::StoreId store_of(FourCharCode code) {
    const auto session = db::current_session();
    const db::Archive& archive = *session->catalogue.find(code);
    return {archive.number, must(session->owner_of(archive))};
}

double change_in_program() {
    db::Connection connection(db::program_definition());
    must(connection.open(filled.with(articles)));
    CompanyRules rules;
    must(db::load_company_rules(rules));
    PriceChange change;
    change.target = PriceListKind::Catalogue;
    // This untimed pass sets the price to 100.00 on every article, and the check on `changed`
    // stops the benchmark if it missed any.
    change.fixed_price = true;
    change.fixed.second = 100.00_dec;
    // Every article gets a price first, so that the timed runs have one to raise.
    if (change_prices(rules, change).changed != articles)
        throw std::runtime_error("the fixed price did not reach every article");
    // From here the same request varies the price instead of setting it. Each run starts from what
    // the one before left: 100.00, then 110.00, 121.00 and 133.10.
    change.fixed_price = false;
    change.variation = DiscountText("10");
    return fastest_of(runs, [&] {
        const auto start = std::chrono::steady_clock::now();
        const PriceChangeOutcome outcome = change_prices(rules, change);
        const double seconds = seconds_since(start);
        // A run that missed an article or reported a failure returns -1 in place of its time.
        return outcome.changed == articles && outcome.failure.succeeded() ? seconds : -1;
    });
}

/// Each article's record read and written back with eight bytes of its catalogue price changed.
double rewrite_directly() {
    const db::Location location = filled.with(articles);
    db::StoreId store{};
    {
        // The connection lives only in this block: it is needed to look up the store, and is gone
        // before SQLite opens the same file below.
        db::Connection connection(db::program_definition());
        must(connection.open(location));
        store = store_of(DBMGRecord::archive_code);
    }
    sqlite3* database = nullptr;
    sqlite3_open(location.address.c_str(), &database);
    // Both settings hold for this connection only. FULL makes the commit wait for the disk, and a
    // negative cache size is in KiB, so 65536 is 64 MiB.
    sqlite3_exec(database, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    const auto prepare = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(database));
        return statement;
    };
    // The range takes in its start and leaves out its end. The update changes `data` but never
    // `ref`, so rewriting a row while this select is still running does not move it in the order
    // being read.
    sqlite3_stmt* read = prepare("SELECT ref, data FROM records WHERE ref >= ?1 AND ref < ?2 ORDER BY ref");
    sqlite3_stmt* write = prepare("UPDATE records SET data = ?1 WHERE ref = ?2");
    std::uint8_t turn = 0;
    const double fastest = fastest_of(runs, [&] {
        const auto start = std::chrono::steady_clock::now();
        // Takes the write lock at once, rather than when the first update comes in the middle of
        // the read.
        sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(read, 1, store.ref(1));
        sqlite3_bind_int64(read, 2, store.end_ref());
        int rewritten = 0;
        // A new value for each run, so that a run does not write back the very bytes that the last
        // one stored.
        ++turn;
        while (sqlite3_step(read) == SQLITE_ROW) {
            const sqlite3_int64 ref = sqlite3_column_int64(read, 0);
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(read, 1));
            // The blob belongs to SQLite and is valid only until the statement steps again, so it
            // is copied before it is changed.
            std::string data(reinterpret_cast<const char*>(bytes),
                             static_cast<std::size_t>(sqlite3_column_bytes(read, 1)));
            constexpr std::size_t price_at = offsetof(DBMGRecord, list_price);
            // A record too short to hold this byte is written back as it was, and still counts as
            // rewritten.
            if (data.size() > price_at + 8)
                data[price_at + 8] = static_cast<char>(turn);
            // SQLite must take its own copy, since `data` is gone at the end of each turn of the
            // loop.
            sqlite3_bind_blob(write, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(write, 2, ref);
            rewritten += sqlite3_step(write) == SQLITE_DONE ? 1 : 0;
            // A statement that has been stepped takes new bindings only after a reset; the same
            // holds for `read` below, which is bound again in the next run.
            sqlite3_reset(write);
        }
        sqlite3_reset(read);
        sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        const double seconds = seconds_since(start);
        // Only updates that ended with SQLITE_DONE were counted, so failed writes turn the time
        // into -1.
        return rewritten >= articles ? seconds : -1;
    });
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(database);
    return fastest;
}

// Both sides ask `filled` for the same count, so they work on the same articles.
const Comparison price_change("warehouse.price_change", 5.0,
                              measured_once("warehouse.price_change", "the catalogue price of 20,000 articles raised",
                                            change_in_program),
                              measured_once("warehouse.price_change", "the same rows rewritten by SQLite alone",
                                            rewrite_directly));

} // namespace
