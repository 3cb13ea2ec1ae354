// A "Contiene:" search of the find window over 200,000 records, against the same search in plain SQL on a table that
// holds only those records.
#include "app/archives/archive_windows.h"
#include "benchmarks/databases/filled_databases.h"
#include "benchmarks/harness/comparison.h"
#include "database/qrm.h"
#include "records/tables/tbpg.h"
#include "tests/database/support/test_database.h"

#include <sqlite3.h>

#include <filesystem>

namespace {

constexpr int records = 200'000;
// The percent sign is a wildcard in an SQL LIKE pattern. A search that took it as one would also
// find the descriptions that end in 1000.
constexpr std::string_view sought = "100%";

// Multiples of 97 hold the sought text and the other multiples of 89 a near miss: 97 ends in
// "sconto 100%", 89 in "sconto 1000". 8,633 is a multiple of both and takes the first branch, so
// it is a hit.
std::string description_of(int number) {
    std::string text = "Condizione " + std::to_string(number);
    if (number % 97 == 0)
        text += " sconto 100%";
    else if (number % 89 == 0)
        text += " sconto 1000";
    return text;
}

// Counts by the same test on 97 that description_of makes first, zero included: 2,062 hits in
// 200,000 records. The two must change together, or both sides report missed records.
int expected_hits() {
    int hits = 0;
    for (int number = 0; number < records; ++number)
        hits += number % 97 == 0 ? 1 : 0;
    return hits;
}

FilledDatabases filled("find");

db::Location program_terms() {
    return filled.with("terms", [] {
        for (int number = 0; number < records; ++number) {
            TBPGRecord term;
            // The longest code, P199999, has seven characters and the longest description 29, so
            // neither is cut and the sought text at the end survives.
            term.code = Text<8>("P" + std::to_string(number));
            term.description = Text<40>(description_of(number));
            must(db::append(term));
        }
    });
}

/// The same records in a table of their own, in a plain database.
std::string plain_terms() {
    const std::string path = (filled.folder() / "terms.sqlite").string();
    // An existing file is taken as complete and is not filled again.
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(filled.folder());
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    // The script ends with BEGIN, so that all the inserts below share one transaction. Without it
    // SQLite would commit each of the 200,000 rows by itself.
    sqlite3_exec(database,
                 "CREATE TABLE terms (code TEXT PRIMARY KEY, description TEXT);"
                 "CREATE INDEX by_description ON terms (description COLLATE NOCASE);"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO terms VALUES (?1, ?2)", -1, &insert, nullptr);
    for (int number = 0; number < records; ++number) {
        const std::string code = "P" + std::to_string(number), description = description_of(number);
        // SQLITE_TRANSIENT has SQLite copy the text, as the strings last only for this round.
        sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before it can take new values.
        sqlite3_reset(insert);
    }
    // The statement goes before the database is closed: sqlite3_close refuses while one is still
    // open.
    sqlite3_finalize(insert);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(database);
    return path;
}

void search_in_program(benchmark::State& state) {
    db::Connection connection(db::program_definition());
    must(connection.open(program_terms()));
    SearchKeyDesc key;
    must(FVFindField(TBPGRecord::layout().fields, "CPDE"_cc, &key.key_field));
    std::vector<RecordSpec> found;
    for (auto _ : state) {
        // A good result carries the number of records found, which is checked against the expected
        // hits below.
        const ErrorCode count = find_records_by_key({.archive = TBPGRecord::archive_code,
                                                     .key_number = 2,
                                                     .key = key,
                                                     .mode = KeySearchMode::Contains,
                                                     .text = sought},
                                                    found);
        if (count.value() != expected_hits())
            state.SkipWithError("the search missed records");
    }
}

// The database and the statement are prepared outside the measured loop, so a round pays only for
// binding, stepping and collecting the rows. instr compares literally, so the percent sign has no
// special meaning here either.
void search_in_sql(benchmark::State& state) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(plain_terms().c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    // Any part of the description, in any case, and in the order of the index.
    sqlite3_prepare_v2(database,
                       "SELECT rowid FROM terms WHERE instr(upper(description), upper(?1)) > 0"
                       " ORDER BY description COLLATE NOCASE",
                       -1, &query, nullptr);
    std::vector<std::int64_t> found;
    for (auto _ : state) {
        found.clear();
        // The sought text is a constant that outlives the statement, so SQLite need not copy it.
        sqlite3_bind_text(query, 1, sought.data(), static_cast<int>(sought.size()), SQLITE_STATIC);
        while (sqlite3_step(query) == SQLITE_ROW)
            found.push_back(sqlite3_column_int64(query, 0));
        sqlite3_reset(query);
        if (static_cast<int>(found.size()) != expected_hits())
            state.SkipWithError("the query missed records");
    }
    sqlite3_finalize(query);
    sqlite3_close(database);
}

const Comparison contains_search("archives.contains_search of 200,000 records against plain SQL", 3.0,
                                 search_in_program, search_in_sql);

} // namespace
