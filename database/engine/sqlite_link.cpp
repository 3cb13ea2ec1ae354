/*
 * Carries out SqlLink on one SQLite connection. send() finds or prepares the statement, binds the
 * values, steps through all rows and resets it, so its outcome is known at once and wait() only
 * counts. Prepared statements are kept until close(). Failures of SQLite calls go through fail(),
 * which turns the result code into the database's own errors and remembers it for
 * met_foreign_file().
 */
#include "database/engine/sqlite_link.h"

#include "database/errors.h"

#include <sqlite3.h>

#include <algorithm>

namespace db {
namespace {

/// Our own writers queue elsewhere. This is for SQLite's recovery after a crash, and for other programs.
constexpr int busy_timeout_ms = 10'000;

class SqliteRow final : public SqlRow {
public:
    explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}

    std::int64_t integer(int column) const override { return sqlite3_column_int64(statement_, column); }

    // The view points into SQLite's memory and ends with the next step or reset, so a reader must
    // copy what it keeps. The blob is fetched before its size, as SQLite advises; a null gives an
    // empty view.
    std::string_view bytes(int column) const override {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return {data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
    }

private:
    sqlite3_stmt* statement_;
};

int bind_value(sqlite3_stmt* statement, int position, const SqlValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(statement, position, *integer);
    const std::string_view bytes = std::get<std::string_view>(value);
    // SQLITE_STATIC means no copy is made: the bytes must live until the last step, which they do
    // because send() binds and steps in one call. An empty view may hold a null pointer, which
    // would bind NULL and be refused by a NOT NULL column, hence the "".
    return sqlite3_bind_blob64(statement, position, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
}

} // namespace

ErrorCode SqliteLink::open(const std::string& path) {
    // Without the CREATE flag a missing file is an error. NOMUTEX leaves it to the caller that
    // only one thread at a time uses the connection.
    const int result = sqlite3_open_v2(path.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK)
        return fail(result);
    // SQLite falls back to read-only access without an error when it may not write, so this has to
    // be asked.
    if (sqlite3_db_readonly(database_, "main") != 0)
        return failure(ER_STORAGE_FAILED, path + ": il file è di sola lettura");
    sqlite3_busy_timeout(database_, busy_timeout_ms);
    // The file may come from anywhere, with views and triggers of its own.
    sqlite3_db_config(database_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return ok;
}

void SqliteLink::close(Checkpoint checkpoint) {
    if (!database_)
        return;
    // sqlite3_close() refuses while a statement is left, so they go first.
    for (const auto& [text, statement] : statements_)
        sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_db_config(database_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint == Checkpoint::No ? 1 : 0, nullptr);
    sqlite3_close(database_);
    database_ = nullptr;
}

ErrorCode SqliteLink::prepare(Sql statement, sqlite3_stmt*& prepared) {
    // The key is the address of the constant, not its text: equal texts at two addresses merely
    // get two statements. After a failed prepare the entry stays null and the next call tries
    // again.
    sqlite3_stmt*& cached = statements_[statement.text];
    if (!cached) {
        std::string text = statement.text;
        // SQLite takes $1 for a name and numbers names in order of appearance, so "$2, $1" would
        // be bound the wrong way round; ?2 and ?1 state their positions. Every $ is replaced, so
        // none may stand in a literal.
        std::ranges::replace(text, '$', '?');
        const int result = sqlite3_prepare_v3(database_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &cached, nullptr);
        if (result != SQLITE_OK)
            return fail(result);
    }
    prepared = cached;
    return ok;
}

ErrorCode SqliteLink::send(Sql statement, SqlValues values, const RowReader& reader) {
    sqlite3_stmt* prepared = nullptr;
    unawaited_ = true;
    TRY(prepare(statement, prepared));
    int position = 0;
    for (const SqlValue& value : values)
        if (const int result = bind_value(prepared, ++position, value); result != SQLITE_OK)
            return fail(result);

    int result = sqlite3_step(prepared);
    for (; result == SQLITE_ROW; result = sqlite3_step(prepared)) {
        ++rows_read_;
        if (reader)
            reader(SqliteRow(prepared));
    }
    const ErrorCode outcome = result == SQLITE_DONE ? ok : fail(result);
    // Ends the statement's hold on the database and readies it for its next use. This happens
    // after a failure too.
    sqlite3_reset(prepared);
    return outcome;
}

bool SqliteLink::in_transaction() const { return database_ && sqlite3_get_autocommit(database_) == 0; }

bool SqliteLink::met_foreign_file() const { return last_failure_ == SQLITE_NOTADB; }

ErrorCode SqliteLink::copy_into(SqliteLink& target) {
    sqlite3_backup* backup = sqlite3_backup_init(target.database_, "main", database_, "main");
    // The backup interface leaves its errors in the target's connection, so the message is taken
    // from there.
    if (!backup)
        return target.fail(sqlite3_errcode(target.database_));
    // With -1 all pages are copied in one step, so no write can come in between.
    const int result = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    return result == SQLITE_DONE ? ok : target.fail(result);
}

ErrorCode SqliteLink::fail(int result) {
    last_failure_ = result;
    const std::string reason = sqlite3_errmsg(database_);
    switch (result) {
        case SQLITE_BUSY: return failure(ER_DATABASE_BUSY, reason);
        case SQLITE_ERROR: // a table is missing
        case SQLITE_CONSTRAINT:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return failure(ER_DATA_DAMAGED, reason);
        default: return failure(ER_STORAGE_FAILED, reason);
    }
}

} // namespace db
