// Starting a new fiscal year on books of 100,000 journal entries, 5,000 customers and 20,000 articles: the program
// may take at most five times as long as SQLite rewriting the same rows in one transaction, with nothing around it.
#include "app/ledger/procedures/new_year.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/ledger/journal_data.h"
#include "database/core/client.h"
#include "database/transaction.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/test_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int entries = 100'000;
constexpr int articles = 20'000;
constexpr int runs = 3;

/// The archives that the new year rewrites.
const FourCharCode rewritten[] = {DBCFRecord::archive_code, DBSKRecord::archive_code, DBPNRecord::archive_code,
                                  DBRNRow::archive_code,    DBAGRecord::archive_code, DBMGRecord::archive_code,
                                  DBMVRecord::archive_code, DBRMRow::archive_code,    DBDFRecord::archive_code,
                                  TBTDRecord::archive_code};

// Fills one set of books on first use and hands out copies, since a run changes the file it works
// on. Both sides of the comparison thus start from identical data, and the folder goes when the
// process ends normally.
class Books {
public:
    ~Books() { std::filesystem::remove_all(folder_); }

    /// A fresh copy of the filled books, for one run.
    db::Location copy(int run) {
        make();
        const auto copy = folder_ / ("run-" + std::to_string(run) + ".moxl");
        std::filesystem::copy_file(original_.address, copy, std::filesystem::copy_options::overwrite_existing);
        return db::Location::file(copy);
    }

private:
    void make() {
        // An address already set means the books were filled by an earlier call, so the slow
        // filling happens once for both sides.
        if (!original_.address.empty())
            return;
        std::filesystem::create_directories(folder_);
        original_ = db::Location::file(folder_ / "books.moxl");
        must(create_database(original_, ledger_data::company_template(), db::program_definition()));
        db::Connection connection(db::program_definition());
        must(connection.open(original_));
        db::Transaction transaction;
        for (int number = 0; number < articles; ++number) {
            DBMGRecord article{};
            article.code = Text<16>("A" + std::to_string(100000 + number));
            article.description = "Articolo";
            article.type = ArticleType::Standard;
            must(db::append(article));
        }
        const DayNumber first = DTDayFromYMD(2026, 1, 1);
        for (int number = 0; number < entries; ++number) {
            DBPNRecord head{};
            head.type = EntryType::General;
            // Dates cycle through the year instead of rising with the entry number: entry 365
            // falls on 1 January again.
            head.date = first + number % 365;
            const RecordId id = must(db::append(head));
            // Side 1 is the debit row and side 2 the credit row, both with the same amount, so the
            // entry balances. Entry 250 debits account 50 and credits account 150 for 1,000 + 250
            // % 97 = 1,056 units, or 10.56.
            for (std::int16_t side = 1; side <= 2; ++side) {
                DBRNRow row{};
                row.head.master = id;
                row.head.number = side;
                row.date = head.date;
                row.debit = Text<10>(side == 1 ? ledger_data::account_code(number % 100) : "#");
                row.credit = Text<10>(side == 2 ? ledger_data::account_code(100 + number % 100) : "#");
                (side == 1 ? row.debit_amount : row.credit_amount) = Amount::from_units(1000 + number % 97, 2);
                must(db::append(row));
            }
        }
        must(transaction.commit());
    }

    // The process id keeps two benchmarks running at once out of each other's folder.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("moxal-new-year-" + std::to_string(getpid()));
    db::Location original_;
} books;

// Only start_new_year() is inside the clock; copying the books and opening the connection come
// before it. A failed run gives -1 instead of a time. The printed count of waits is that of the
// last run, not necessarily of the fastest.
double start_in_program() {
    int run = 0;
    std::uint64_t waits = 0;
    const double fastest = fastest_of(runs, [&] {
        const db::Location location = books.copy(++run);
        db::Connection connection(db::program_definition());
        must(connection.open(location));
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        YearChangeOutcome outcome;
        const ErrorCode result = start_new_year(outcome);
        const double seconds = seconds_since(start);
        waits = connection.server_waits() - before;
        return result.succeeded() ? seconds : -1;
    });
    std::printf("ledger.new_year the run waits %llu times for the server, for %d entries\n",
                static_cast<unsigned long long>(waits), entries);
    return fastest;
}

/// The stores of the archives, as the program's catalogue numbers them.
std::vector<db::StoreId> stores(const db::Location& location) {
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    const auto session = db::current_session();
    std::vector<db::StoreId> found;
    for (const FourCharCode code : rewritten) {
        const db::Archive& archive = *session->catalogue.find(code);
        found.push_back({archive.number, must(session->owner_of(archive))});
    }
    return found;
}

double rewrite_directly() {
    // Counting from 100 names these copies run-101 onwards, apart from the run-1 onwards of
    // start_in_program().
    int run = 100;
    return fastest_of(runs, [&] {
        const db::Location location = books.copy(++run);
        const std::vector<db::StoreId> ranges = stores(location);
        sqlite3* database = nullptr;
        sqlite3_open(location.address.c_str(), &database);
        // FULL makes the commit wait for the disk, so that cost is part of the time; a negative
        // cache size is in KiB, here 64 MiB.
        sqlite3_exec(database, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        sqlite3_stmt* rewrite = nullptr;
        // Prepared once, before the clock starts, and bound again for each store. The range is
        // half open: end_ref() itself is left out.
        sqlite3_prepare_v2(database, "UPDATE records SET data = data || x'' WHERE ref >= ?1 AND ref < ?2", -1, &rewrite,
                           nullptr);
        const auto start = std::chrono::steady_clock::now();
        sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        int changed = 0;
        for (const db::StoreId store : ranges) {
            sqlite3_bind_int64(rewrite, 1, store.ref(1));
            sqlite3_bind_int64(rewrite, 2, store.end_ref());
            // An UPDATE returns no rows, so a single step carries it out whole. sqlite3_changes()
            // tells only of the latest statement, hence the running sum, and the reset is required
            // before the next bind.
            sqlite3_step(rewrite);
            changed += sqlite3_changes(database);
            sqlite3_reset(rewrite);
        }
        const bool committed = sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        const double seconds = seconds_since(start);
        sqlite3_finalize(rewrite);
        sqlite3_close(database);
        // Guards against timing a rewrite that missed its rows: a head and two rows for each entry
        // plus the articles make at least 320,000 changes. Fewer, or a failed commit, gives -1.
        return committed && changed >= entries * 3 + articles ? seconds : -1;
    });
}

// Whichever side is measured first also fills `books`, but outside its own clock, so the order
// does not weigh on the ratio.
const Comparison
    new_year("ledger.new_year", 5.0,
             measured_once("ledger.new_year", "the new year over 100,000 entries in the program", start_in_program),
             measured_once("ledger.new_year", "the same rows rewritten by SQLite alone", rewrite_directly));

} // namespace
