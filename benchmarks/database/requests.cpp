/*
 * Compares the program's database layer with DirectBooks doing like work, and each engine with
 * itself at a tenth of the size. Every constant registers a case when it is constructed, giving
 * the timed subject first and the baseline second. What a side does before its state loop, such as
 * filling a database, stays out of the measured time.
 */
#include "benchmarks/database/direct_books.h"
#include "benchmarks/harness/comparison.h"

using namespace sample;

namespace {

constexpr int many = 100'000;

void store_entries(int count) {
    // One transaction spans all the inserts, so the cost of the commit is paid once whatever the
    // count.
    db::Transaction transaction;
    auto entry = withdrawal(1_dec);
    for (int i = 0; i < count; ++i)
        must(entry.insert());
    must(transaction.commit());
}

void store_directly(DirectBooks& books, int count) {
    books.begin();
    for (int i = 0; i < count; ++i)
        books.add_entry();
    books.commit();
}

const Comparison durable_request(
    "database.durable_request", 2,
    [](benchmark::State& state) {
        const TestDatabase database(two_accounts, EngineKind::Sqlite, definition());
        store_entries(many / 10);
        // This insert runs with no Transaction around it, while the baseline puts begin and commit
        // around each entry. Both sides start from 10,000 stored entries.
        auto entry = withdrawal(1_dec);
        for (auto _ : state)
            must(entry.insert());
    },
    [](benchmark::State& state) {
        DirectBooks books;
        store_directly(books, many / 10);
        for (auto _ : state)
            store_directly(books, 1);
    });

/// Each transaction fills a database of its own.
Comparison::Side one_transaction(EngineKind engine, int count) {
    return [=](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            {
                const TestDatabase database(two_accounts, engine, definition());
                state.ResumeTiming();
                store_entries(count);
                // The clock stops before the closing brace, so destroying the database is not
                // timed, nor is removing its file.
                state.PauseTiming();
            }
            std::remove("Prova.moxl");
            state.ResumeTiming();
        }
    };
}

const Comparison large_transaction("database.large_transaction", 2.5, one_transaction(EngineKind::Sqlite, many),
                                   [](benchmark::State& state) {
                                       DirectBooks books;
                                       for (auto _ : state)
                                           store_directly(books, many);
                                   });

// Ten times the entries, 100,000 against 10,000, may take twelve times as long: a fifth more than
// linear growth.
const Comparison growth_on_sqlite("database.transaction_growth.sqlite", 12, one_transaction(EngineKind::Sqlite, many),
                                  one_transaction(EngineKind::Sqlite, many / 10));

const Comparison growth_on_postgres("database.transaction_growth.postgres", 12,
                                    one_transaction(EngineKind::Postgres, many),
                                    one_transaction(EngineKind::Postgres, many / 10));

int scan_entries() {
    int count = 0;
    Entry head;
    EntryRow row;
    const QRMScanHandle scan = must(QRMScanOpen(Entry::archive_code, EntryKey::by_number.number));
    // Rows are numbered from 1, and the first number that does not give ok ends the entry. A
    // failed read therefore shows as a total other than the 300,000 the benchmark expects.
    while (QRMScanNext(Entry::archive_code, scan, writable_bytes_of(head)).succeeded())
        for (int n = 1; QRMGetNthDetail(EntryRow::archive_code, head.head.number, n, writable_bytes_of(row)) == ok; ++n)
            ++count;
    must(QRMScanClose(scan));
    return count;
}

const Comparison scan_with_rows(
    "database.scan_with_rows", 3,
    [](benchmark::State& state) {
        const TestDatabase database(two_accounts, EngineKind::Sqlite, definition());
        store_entries(many);
        for (auto _ : state)
            if (scan_entries() != 3 * many)
                state.SkipWithError("rows are missing");
    },
    [](benchmark::State& state) {
        DirectBooks books;
        store_directly(books, many);
        for (auto _ : state)
            if (books.scan() != 3 * many)
                state.SkipWithError("rows are missing");
    });

} // namespace
