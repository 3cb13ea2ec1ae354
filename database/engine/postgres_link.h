// A connection to a PostgreSQL server. Once lost, it stays lost.
#pragma once

#include "database/engine/sql_link.h"

#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace db {

class PostgresLink final : public SqlLink {
public:
    PostgresLink() = default;
    ~PostgresLink() override;
    PostgresLink(const PostgresLink&) = delete;
    PostgresLink& operator=(const PostgresLink&) = delete;

    /// Refuses a connection string that holds a password.
    ErrorCode open(const std::string& connection);

    ErrorCode send(Sql statement, SqlValues values = {}, const RowReader& reader = {}) override;
    ErrorCode wait() override;
    void flush() override;

private:
    ErrorCode prepare(Sql statement, SqlValues values);
    ErrorCode read_result(const RowReader& reader);
    ErrorCode fail(const pg_result* result = nullptr);

    pg_conn* connection_ = nullptr;
    std::unordered_map<const char*, std::string> statement_names_;
    std::vector<RowReader> awaited_; ///< one for each statement in the pipeline
    bool is_lost_ = false;
};

} // namespace db
