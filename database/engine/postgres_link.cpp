/*
 * Runs SQL statements over one libpq connection in pipeline mode, so that many of them share a
 * round trip. Once open() has succeeded, send() queues a statement with binary values and puts its
 * reader in `awaited_`. wait() then closes the batch with a sync and takes the results in the
 * order of sending, passing their rows to the readers. A statement is prepared when first sent,
 * and found again by its text. Errors pass through fail(), which decides whether the link can go
 * on; once `is_lost_` is set, send() and wait() return ER_CONNECTION_LOST at once.
 */
#include "database/engine/postgres_link.h"

#include "database/errors.h"

#include <endian.h>
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <utility>

namespace db {
namespace {

constexpr Oid bytea_type = 17;
constexpr Oid bigint_type = 20;
constexpr int binary_format = 1;
// Sizes the arrays of BinaryValues; a statement with more values needs this raised first.
constexpr std::size_t most_values = 10;
constexpr std::size_t longest_pipeline = 256;

using Result = std::unique_ptr<PGresult, decltype([](PGresult* result) { PQclear(result); })>;

// With these, the server drops the locks of a dead workstation within half a minute. Every statement of ours walks an
// index, whatever the statistics say of a table that grows inside one transaction.
constexpr const char* session_settings = "SET tcp_keepalives_idle = 15; SET tcp_keepalives_interval = 5;"
                                         "SET tcp_keepalives_count = 3; SET tcp_user_timeout = 30000;"
                                         "SET synchronous_commit = on; SET jit = off;"
                                         "SET plan_cache_mode = force_generic_plan; SET enable_seqscan = off;"
                                         "SET enable_bitmapscan = off; SET enable_sort = off;"
                                         "SET enable_hashjoin = off; SET enable_mergejoin = off;"
                                         "SET enable_material = off; SET max_parallel_workers_per_gather = 0";

class PostgresRow final : public SqlRow {
public:
    PostgresRow(const PGresult* result, int row) : result_(result), row_(row) {}

    /// Ours are never negative, so any width reads the same way.
    std::int64_t integer(int column) const override {
        // The server sends integers in network order, highest byte first: 00 00 01 02 gives 258,
        // whether the column is four bytes wide or eight. A NULL has length 0 and so reads as 0.
        std::uint64_t value = 0;
        for (const std::uint8_t byte : bytes_of(bytes(column)))
            value = value << 8 | byte;
        return static_cast<std::int64_t>(value);
    }

    // The view points into the result, which read_result() frees when it returns: a reader must
    // copy what it wants to keep.
    std::string_view bytes(int column) const override {
        return {PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column))};
    }

private:
    const PGresult* result_;
    int row_;
};

/// Values as libpq takes them.
struct BinaryValues {
    // `data` points into `integers` and into the caller's own bytes, so this object must stay
    // where it was built, and those bytes must live, until libpq has copied them in the PQsend
    // call.
    explicit BinaryValues(SqlValues values) {
        assert(values.size() <= most_values);
        for (const SqlValue& value : values) {
            std::string_view bytes;
            if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                integers[count] = htobe64(*integer);
                bytes = text_of(bytes_of(integers[count]));
                types[count] = bigint_type;
            } else {
                bytes = std::get<std::string_view>(value);
                types[count] = bytea_type;
            }
            // An empty view may hold a null pointer, which libpq would send as NULL rather than as
            // empty bytes.
            data[count] = bytes.empty() ? "" : bytes.data();
            lengths[count] = static_cast<int>(bytes.size());
            formats[count] = binary_format;
            ++count;
        }
    }

    int count = 0;
    std::array<std::uint64_t, most_values> integers{};
    std::array<Oid, most_values> types{};
    std::array<const char*, most_values> data{};
    std::array<int, most_values> lengths{};
    std::array<int, most_values> formats{};
};

bool holds_password(const std::string& connection) {
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), nullptr);
    bool found = false;
    // The suffix also catches `sslpassword`. Only what the string itself sets has a value here, so
    // a password from the environment or from ~/.pgpass is not found. A string that cannot be
    // parsed gives no options, and is left for the connection attempt to refuse.
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        found = found || (option->val && std::string_view(option->keyword).ends_with("password"));
    PQconninfoFree(options);
    return found;
}

ErrorCode error_of_state(std::string_view state) {
    constexpr std::string_view lock_not_available = "55P03";
    constexpr std::string_view connection_exception = "08";
    constexpr std::string_view operator_intervention = "57P";
    constexpr std::string_view data_corrupted = "XX001";
    constexpr std::string_view index_corrupted = "XX002";
    constexpr std::string_view unique_violation = "23505";
    constexpr std::string_view undefined_table = "42P01";

    // Comes from NOWAIT and from an expired `lock_timeout`, the two ways in which begin_write()
    // gives up its turn.
    if (state == lock_not_available)
        return ER_DATABASE_BUSY;
    // Matches by prefix: 57P01, a server shutting down, loses the connection, while 57014, a
    // cancelled query, does not begin with 57P and ends as ER_STORAGE_FAILED.
    if (state.starts_with(connection_exception) || state.starts_with(operator_intervention))
        return ER_CONNECTION_LOST;
    if (state == data_corrupted || state == index_corrupted || state == unique_violation || state == undefined_table)
        return ER_DATA_DAMAGED;
    return ER_STORAGE_FAILED;
}

} // namespace

PostgresLink::~PostgresLink() { PQfinish(connection_); }

ErrorCode PostgresLink::open(const std::string& connection) {
    if (holds_password(connection))
        return failure(ER_DATABASE_UNREACHABLE, "la parola chiave del server va scritta nel file ~/.pgpass");

    // The connection string comes last, so that it can override the others; PGAPPNAME names a workstation's sessions
    // on the server in place of the program's name.
    const char* const keywords[] = {"fallback_application_name",
                                    "client_encoding",
                                    "connect_timeout",
                                    "keepalives_idle",
                                    "keepalives_interval",
                                    "keepalives_count",
                                    "tcp_user_timeout",
                                    "dbname",
                                    nullptr};
    const char* const settings[] = {"moxal", "UTF8", "10", "15", "5", "3", "30000", connection.c_str(), nullptr};
    // The final 1 makes libpq expand `dbname` as a whole connection string instead of taking it
    // for a plain name.
    connection_ = PQconnectdbParams(keywords, settings, 1);
    if (PQstatus(connection_) != CONNECTION_OK && PQconnectionNeedsPassword(connection_))
        return failure(ER_SERVER_WANTS_PASSWORD,
                       std::string("il server chiede una parola chiave, da scrivere in ~/.pgpass: ") +
                           PQerrorMessage(connection_));
    if (PQstatus(connection_) != CONNECTION_OK)
        return failure(ER_DATABASE_UNREACHABLE, PQerrorMessage(connection_));
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);

    // Must come before pipeline mode, in which PQexec and several commands in one string are
    // refused.
    const Result result(PQexec(connection_, session_settings));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        return fail(result.get());
    return PQenterPipelineMode(connection_) ? ok : fail();
}

ErrorCode PostgresLink::prepare(Sql statement, SqlValues values) {
    // On its own, so that an earlier statement's failure cannot leave it half known.
    TRY(wait());
    // The count grows only when a statement has been prepared, so a name whose preparation failed
    // is used again for the next.
    std::string name = "moxal_" + std::to_string(statement_names_.size());
    const BinaryValues binary(values);
    if (!PQsendPrepare(connection_, name.c_str(), statement.text, binary.count, binary.types.data()))
        return fail();
    // An empty reader stands for the preparation, whose result wait() must take like any other.
    awaited_.emplace_back();
    TRY(wait());
    statement_names_[statement.text] = std::move(name);
    return ok;
}

ErrorCode PostgresLink::send(Sql statement, SqlValues values, const RowReader& reader) {
    if (is_lost_)
        return ER_CONNECTION_LOST;
    // The first use costs a round trip of its own and waits for all that was sent before. It also
    // fixes the parameter types from these values: later calls with the same text must pass the
    // same kinds in the same order.
    if (!statement_names_.contains(statement.text))
        TRY(prepare(statement, values));
    const BinaryValues binary(values);
    if (!PQsendQueryPrepared(connection_, statement_names_[statement.text].c_str(), binary.count, binary.data.data(),
                             binary.lengths.data(), binary.formats.data(), binary_format))
        return fail();
    awaited_.push_back(reader);
    // The 256th statement waits for the whole batch, so readers may be called, and earlier
    // failures reported, from within send().
    return awaited_.size() < longest_pipeline ? ok : wait();
}

ErrorCode PostgresLink::wait() {
    // Emptied first, so that no reader is called by a second wait(), even when this one fails.
    const std::vector<RowReader> readers = std::exchange(awaited_, {});
    if (is_lost_)
        return ER_CONNECTION_LOST;
    if (readers.empty())
        return ok;
    ++waits_;
    // Also the point at which the server, after an error, stops skipping statements.
    if (!PQpipelineSync(connection_))
        return fail();

    ErrorCode first_failure = ok;
    for (const RowReader& reader : readers) {
        const ErrorCode result = read_result(reader);
        if (is_lost_)
            return result;
        // Keeps the cause: if the second of three statements breaks a unique key, the results are
        // ok, ER_DATA_DAMAGED and, for the skipped third, ok, and the caller gets ER_DATA_DAMAGED.
        if (first_failure.succeeded())
            first_failure = result;
    }
    const Result end(PQgetResult(connection_));
    return PQresultStatus(end.get()) == PGRES_PIPELINE_SYNC ? first_failure : fail();
}

// Asks the server to send its answers without a sync and does not read them. The readers stay in
// `awaited_`, and a failure here is left for the next wait() to meet.
void PostgresLink::flush() {
    if (!is_lost_ && !awaited_.empty())
        static_cast<void>(PQsendFlushRequest(connection_) && PQflush(connection_) == 0);
}

ErrorCode PostgresLink::read_result(const RowReader& reader) {
    const Result result(PQgetResult(connection_));
    const ExecStatusType status = PQresultStatus(result.get());
    // A skipped statement did not run, but is no failure itself: the error before it in the batch
    // is already reported.
    const bool skipped = status == PGRES_PIPELINE_ABORTED;
    const ErrorCode outcome =
        status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || skipped ? ok : fail(result.get());
    if (is_lost_)
        return outcome;
    rows_read_ += static_cast<std::uint64_t>(std::max(0, PQntuples(result.get())));
    for (int row = 0; reader && row < PQntuples(result.get()); ++row)
        reader(PostgresRow(result.get(), row));
    // libpq ends each statement's results with a null, which must be taken before the next
    // statement's result can be read.
    const Result terminator(PQgetResult(connection_));
    return outcome;
}

ErrorCode PostgresLink::fail(const pg_result* result) {
    // Without a result both fields are null, which counts as a lost connection, with libpq's own
    // message. So does a FATAL or PANIC from the server, whatever its state.
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED);
    // Only a plain error from the server leaves the conversation in a known state.
    const bool goes_on = state && severity && severity == std::string_view("ERROR");
    const ErrorCode code = goes_on ? error_of_state(state) : ER_CONNECTION_LOST;
    is_lost_ = code == ER_CONNECTION_LOST;
    return failure(code, state ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(connection_));
}

} // namespace db
