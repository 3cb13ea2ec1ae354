// The least that SQLite and PostgreSQL must have in common for the same statements to run on both.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"

#include <functional>
#include <variant>

namespace db {

/// One statement, with parameters $1, $2... Only a constant can be one, so no value ever becomes SQL.
struct Sql {
    consteval Sql(const char* statement) : text(statement) {}

    const char* text;
};

using SqlValue = std::variant<std::int64_t, std::string_view>; ///< an integer, or bytes
using SqlValues = std::initializer_list<SqlValue>;

class SqlRow {
public:
    /// A null reads as 0, or as no bytes.
    virtual std::int64_t integer(int column) const = 0;
    virtual std::string_view bytes(int column) const = 0;

protected:
    ~SqlRow() = default;
};

/// Must not use the link.
using RowReader = std::function<void(const SqlRow&)>;

class SqlLink {
public:
    virtual ~SqlLink() = default;

    /// The statement's rows, and its failure, may come as late as the next wait(): over a network, many statements
    /// then share one round trip.
    virtual ErrorCode send(Sql statement, SqlValues values = {}, const RowReader& reader = {}) = 0;
    virtual ErrorCode wait() = 0;
    /// Hands what was sent to the server, which runs it while nobody waits for its answer.
    virtual void flush() {}

    /// The round trips so far whose answer the code waited for before it went on. On a local file each wait() after
    /// a send() counts as one, so that its figure has the shape of a server's.
    std::uint64_t waits() const { return waits_; }
    /// The rows that the statements so far have answered: what a scan over a growing range shows in, which its
    /// waits may not.
    std::uint64_t rows_read() const { return rows_read_; }

    ErrorCode run(Sql statement, SqlValues values = {}, const RowReader& reader = {}) {
        TRY(send(statement, values, reader));
        return wait();
    }

    /// The first column of the only row, which must fit an Int32 and not be negative; 0 without a row.
    ErrorCode number(Sql statement, SqlValues values = {}) {
        std::int32_t result = 0;
        TRY(run(statement, values, [&](const SqlRow& row) { result = static_cast<std::int32_t>(row.integer(0)); }));
        return result;
    }

protected:
    std::uint64_t waits_ = 0;
    std::uint64_t rows_read_ = 0;
};

} // namespace db
