// A new price list gets a price row for each of 50,000 articles in its own transaction: the program may take at most
// three times as long as the same two INSERT ... SELECT run directly on the database, with nothing around them.
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "benchmarks/warehouse/filled_articles.h"
#include "database/core/client.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int articles = 50'000;

ArticleDatabases filled("price-lists");

// The number is stored in 16 bits, so it must stay within 32767.
db::Request<DBLIRecord> price_list(int number) {
    db::Request<DBLIRecord> list;
    list.record.number = static_cast<std::int16_t>(number);
    list.record.description = "Listino";
    list.record.currency = "EU";
    return list;
}

constexpr int runs = 3;

/// Each list has a number of its own, as each new list has, and is deleted after its time was taken.
double create_in_program() {
    db::Connection connection(db::program_definition());
    must(connection.open(filled.with(articles)));
    int number = 0;
    std::uint64_t waits = 0;
    const double fastest = fastest_of(runs, [&] {
        // The request is built before the clock starts, and the count and the removal come after
        // it stops, so only the insert is timed.
        auto list = price_list(++number);
        const std::uint64_t before = connection.server_waits();
        const auto start = std::chrono::steady_clock::now();
        must(list.insert());
        const double seconds = seconds_since(start);
        waits = connection.server_waits() - before;
        // This counts the whole archive, not just the new list, so it can equal 50,000 only when
        // no rows of another list are left.
        const bool is_whole = db::count(DBLPRecord::archive_code) == articles;
        must(db::remove<DBLIRecord>(list.id()));
        return is_whole ? seconds : -1;
    });
    std::printf("warehouse.price_list_creation the list's insert waits %llu times for the server, for %d rows\n",
                static_cast<unsigned long long>(waits), articles);
    return fastest;
}

/// Where the engine keeps the records and entries of an archive, as the program's catalogue numbers it.
db::StoreId store_of(FourCharCode code) {
    const auto session = db::current_session();
    const db::Archive& archive = *session->catalogue.find(code);
    return {archive.number, must(session->owner_of(archive))};
}

/// The statements that the engine runs to make a list's rows on SQLite, with the same values.
constexpr const char* source = " FROM (SELECT k.entry AS entry, row_number() OVER (ORDER BY k.entry) AS n FROM keys k"
                               " WHERE k.entry >= ?4 AND k.entry < ?5 AND NOT EXISTS (SELECT 1 FROM keys d"
                               " WHERE d.entry > CAST(?6 || substr(k.entry, 6, 4) || ?7 AS BLOB)"
                               " AND d.entry < CAST(?6 || substr(k.entry, 6, 4) || ?7 || ?8 AS BLOB))) s";

// Makes a list's rows with two prepared statements, one for the records and one for their keys.
// The constructor does all that can be done ahead, so that make() only binds and steps; erase()
// must follow each make(), because every list takes the same refs from the start of the store.
class DirectStatements {
public:
    explicit DirectStatements(const db::Location& location) {
        {
            // The store ids are plain values that outlive this connection, which ends with the
            // block, before SQLite opens the file.
            db::Connection connection(db::program_definition());
            must(connection.open(location));
            prices_ = store_of(DBLPRecord::archive_code);
            articles_ = store_of(DBMGRecord::archive_code);
        }
        sqlite3_open(location.address.c_str(), &database_);
        sqlite3_exec(database_, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        // The new record is the template's first two bytes, then bytes 13 to 10 of the article's
        // entry in reverse order, then the template from its seventh byte on.
        records_ =
            prepare("INSERT INTO records (ref, data) SELECT ?1 + s.n, CAST(?2 || substr(s.entry, 13, 1) ||"
                    " substr(s.entry, 12, 1) || substr(s.entry, 11, 1) || substr(s.entry, 10, 1) || ?3 AS BLOB)" +
                    std::string(source));
        // Row n takes its four bytes of `ids_` from position 4n - 3: row 1 from 1, row 2 from 5.
        // Its ref is the base plus n, as in the records' statement, which pairs each key with its
        // record.
        keys_ = prepare("INSERT INTO keys (entry, ref) SELECT CAST(?6 || substr(s.entry, 6, 4) || ?7 ||"
                        " substr(?9, CAST(4 * s.n - 3 AS INTEGER), 4) || ?10 AS BLOB), ?1 + s.n" +
                        std::string(source));
        erase_records_ = prepare("DELETE FROM records WHERE ref >= ?1 AND ref < ?2");
        erase_keys_ = prepare("DELETE FROM keys WHERE entry >= ?1 AND entry < ?2");
        // All the ids as four bytes each, 200,000 bytes in all, so that the statement can cut out
        // the one it needs by position.
        for (RecordId id = 1; id <= articles; ++id)
            db::append_number(ids_, static_cast<std::uint32_t>(id), 4);
    }

    ~DirectStatements() {
        // The statements must be finalized before the connection can close.
        for (sqlite3_stmt* statement : {records_, keys_, erase_records_, erase_keys_})
            sqlite3_finalize(statement);
        sqlite3_close(database_);
    }

    // A copy would finalize the same statements and close the same database a second time.
    DirectStatements(const DirectStatements&) = delete;
    DirectStatements& operator=(const DirectStatements&) = delete;

    /// Returns the rows made.
    int make(int number) {
        // Serves as the template for every row: the list and the currency are the same in all of
        // them, and the statement fills in the part that differs by article.
        DBLPRecord price{};
        price.list = static_cast<std::int16_t>(number);
        price.currency = "EU";
        const std::string record(text_of(bytes_of(price)));
        const std::string before = db::key_prefix(prices_, 1) + encoded_list(number);
        const db::NameRange sources = db::NameRange::with_prefix(db::key_prefix(articles_, 8));
        sqlite3_exec(database_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The records must come first. Both statements leave out articles that already have a key
        // in this list, so once the keys were in, the records' statement would find no article
        // left. Before that, both see the same articles in the same order and give them the same
        // n.
        for (sqlite3_stmt* statement : {records_, keys_}) {
            // The base is ref 0 because row_number() counts from 1.
            sqlite3_bind_int64(statement, 1, prices_.ref(0));
            if (statement == records_) {
                // Bytes 2 to 5, counted from 0, are left out here, since the statement puts the
                // article's four bytes in their place.
                bind(statement, 2, record.substr(0, 2));
                bind(statement, 3, record.substr(6));
            }
            bind(statement, 4, sources.from);
            bind(statement, 5, sources.to);
            bind(statement, 6, before);
            bind(statement, 7, "");
            // Five bytes of FF close the range searched for an existing key: they sort after the
            // four id bytes and the final byte that end each key made here.
            bind(statement, 8, std::string(5, '\xFF'));
            if (statement == keys_) {
                bind(statement, 9, ids_);
                bind(statement, 10, std::string(1, '\0'));
            }
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        // Tells the rows of the last insert alone, which is the one into the keys.
        const int made = sqlite3_changes(database_);
        sqlite3_exec(database_, "COMMIT", nullptr, nullptr, nullptr);
        return made;
    }

    // Empties the whole store of price rows, not just the last list, so that the next make() finds
    // its refs free.
    void erase() {
        sqlite3_bind_int64(erase_records_, 1, prices_.ref(1));
        sqlite3_bind_int64(erase_records_, 2, prices_.end_ref());
        sqlite3_step(erase_records_);
        sqlite3_reset(erase_records_);
        const db::NameRange all = db::NameRange::with_prefix(db::key_prefix(prices_, 1));
        bind(erase_keys_, 1, all.from);
        bind(erase_keys_, 2, all.to);
        sqlite3_step(erase_keys_);
        sqlite3_reset(erase_keys_);
    }

private:
    /// A list number as its key stores it: the highest byte first, its sign turned over.
    static std::string encoded_list(int number) {
        std::string encoded;
        // Turning the sign bit over makes the bytes sort as the numbers do: 0 becomes 80 00, 1
        // becomes 80 01, and negative numbers come before both.
        db::append_number(encoded, static_cast<std::uint32_t>(number) ^ 0x8000, 2);
        return encoded;
    }

    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(database_));
        return statement;
    }

    static void bind(sqlite3_stmt* statement, int position, const std::string& bytes) {
        // Bound as a blob, because the values hold zero bytes and bytes that are not valid text,
        // and because substr() counts bytes in a blob but characters in text.
        sqlite3_bind_blob(statement, position, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }

    sqlite3* database_ = nullptr;
    db::StoreId prices_{}, articles_{};
    std::string ids_;
    sqlite3_stmt* records_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    sqlite3_stmt* erase_records_ = nullptr;
    sqlite3_stmt* erase_keys_ = nullptr;
};

double create_directly() {
    // Built before any run, so that opening the file, preparing the statements and filling `ids_`
    // are not timed.
    DirectStatements statements(filled.with(articles));
    int number = 0;
    return fastest_of(runs, [&] {
        const auto start = std::chrono::steady_clock::now();
        const int made = statements.make(++number);
        const double seconds = seconds_since(start);
        // Erased after the clock stops, as the program's side also removes its list outside the
        // measured time.
        statements.erase();
        return made == articles ? seconds : -1;
    });
}

const Comparison price_list_creation("warehouse.price_list_creation", 3.0,
                                     measured_once("warehouse.price_list_creation",
                                                   "a list over 50,000 articles in the program", create_in_program),
                                     measured_once("warehouse.price_list_creation",
                                                   "the same rows by the two statements alone", create_directly));

} // namespace
