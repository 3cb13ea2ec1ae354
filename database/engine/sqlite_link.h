// A connection to an SQLite file.
#pragma once

#include "database/engine/sql_link.h"

#include <string>
#include <unordered_map>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

/// Nothing else in the process may open the file: closing another descriptor on it would drop SQLite's locks.
class SqliteLink final : public SqlLink {
public:
    SqliteLink() = default;
    ~SqliteLink() override { close(Checkpoint::No); }
    SqliteLink(const SqliteLink&) = delete;
    SqliteLink& operator=(const SqliteLink&) = delete;

    /// The file must exist and be writable; its path is absolute.
    ErrorCode open(const std::string& path);

    enum class Checkpoint { No, IfLastConnection };
    void close(Checkpoint checkpoint);

    ErrorCode send(Sql statement, SqlValues values = {}, const RowReader& reader = {}) override;
    ErrorCode wait() override {
        waits_ += std::exchange(unawaited_, false) ? 1 : 0;
        return ok;
    }

    bool in_transaction() const;
    /// Whether the last failure was that the file is not SQLite's at all.
    bool met_foreign_file() const;

    /// Replaces the target's content, page by page.
    ErrorCode copy_into(SqliteLink& target);

private:
    ErrorCode prepare(Sql statement, sqlite3_stmt*& prepared);
    ErrorCode fail(int result);

    sqlite3* database_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    int last_failure_ = 0;
    bool unawaited_ = false; ///< a statement was sent since the last wait
};

} // namespace db
