#include "database/engine/postgres_engine.h"

#include "database/engine/postgres_link.h"
#include "database/errors.h"
#include "framework/runtime/system_error.h"
#include "framework/runtime/windows_1252.h"

namespace db {
namespace {

// A record's advisory lock has its Ref as its one key. The others have two keys, of which this is the first.
constexpr std::int64_t client_lock = code_value("MXCL"_cc);
constexpr std::int64_t gate_lock = code_value("MXGT"_cc);
constexpr std::int64_t writer_lock = code_value("MXWR"_cc);

/// Has a connection of its own, outside any transaction.
class PostgresPresence final : public Presence {
public:
    ~PostgresPresence() override {
        // Closing would free them too, but only some time after this client believes that it has gone.
        if (is_open_)
            static_cast<void>(link_.run("SELECT pg_advisory_unlock_all()"));
    }

    ErrorCode join(const std::string& connection) {
        TRY(link_.open(connection));
        is_open_ = true;
        if (TRY_VALUE(link_.number("SELECT pg_try_advisory_lock_shared($1::int, 0)", {gate_lock})) == 0)
            return failure(ER_DATABASE_BUSY, "un'altra postazione sta aggiornando l'archivio");
        TRY(link_.run("SELECT CASE WHEN family(inet_client_addr()) = 4 THEN inet_client_addr() - '0.0.0.0' END,"
                      " inet_client_port()",
                      {}, [&](const SqlRow& row) {
                          address_ = static_cast<std::uint32_t>(row.integer(0));
                          port_ = static_cast<int>(row.integer(1));
                      }));
        return enrol();
    }

    ErrorCode lock(Ref ref) override {
        // The holder may let go between the two questions.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (TRY_VALUE(link_.number("SELECT pg_try_advisory_lock($1)", {ref})) == 1)
                return 0;
            if (const int holder = TRY_VALUE(other_holder(ref)); holder != 0)
                return holder;
        }
        return ER_RECORD_LOCKED;
    }

    ErrorCode unlock(Ref ref) override { return link_.run("SELECT pg_advisory_unlock($1)", {ref}); }

    ErrorCode other_holder(Ref ref) override {
        std::vector<HeldLock> locks;
        TRY(list_others_locks(locks));
        for (const HeldLock& held : locks)
            if (held.ref == ref)
                return held.holder;
        return 0;
    }

    /// A shared lock on the record is free unless another client holds it; it is given back at once.
    ErrorCode is_held_by_other(Ref ref) override {
        return link_.number(
            "SELECT CASE WHEN pg_try_advisory_lock_shared($1) THEN 0 * pg_advisory_unlock_shared($1)::int"
            " ELSE 1 END",
            {ref});
    }

    /// The shared locks of is_held_by_other() are nobody's hold.
    ErrorCode list_others_locks(std::vector<HeldLock>& locks) override {
        return link_.run("WITH held AS (SELECT * FROM pg_locks WHERE locktype = 'advisory' AND pid <> pg_backend_pid()"
                         "   AND mode = 'ExclusiveLock'"
                         "   AND database = (SELECT oid FROM pg_database WHERE datname = current_database()))"
                         " SELECT record.classid::bigint << 32 | record.objid::bigint, client.objid::bigint"
                         " FROM held record JOIN held client USING (pid)"
                         " WHERE record.objsubid = 1 AND client.objsubid = 2 AND client.classid::bigint = $1",
                         {client_lock}, [&](const SqlRow& row) {
                             locks.push_back({row.integer(0), static_cast<int>(row.integer(1))});
                         });
    }

    ErrorCode exclude_others() override {
        const bool alone = TRY_VALUE(link_.number("SELECT pg_try_advisory_lock($1::int, 0)", {gate_lock})) == 1;
        return alone ? ok : failure(ER_DATABASE_BUSY, "altre postazioni sono collegate");
    }

    ErrorCode admit_others() override { return link_.run("SELECT pg_advisory_unlock($1::int, 0)", {gate_lock}); }

private:
    SqlLink& link() override { return link_; }

    ErrorCode claim_id(int id) override {
        return link_.number("SELECT pg_try_advisory_lock($1::int, $2::int)", {client_lock, id});
    }

    ErrorCode list_live_ids(std::vector<int>& ids) override {
        return link_.run("SELECT objid::bigint FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2"
                         " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                         " AND classid::bigint = $1",
                         {client_lock}, [&](const SqlRow& row) { ids.push_back(static_cast<int>(row.integer(0))); });
    }

    PostgresLink link_;
    bool is_open_ = false;
};

class PostgresEngine final : public Engine {
public:
    explicit PostgresEngine(std::string connection) : connection_(std::move(connection)) {}

    ErrorCode open() {
        TRY(link_.open(connection_));
        const int is_ours =
            TRY_VALUE(link_.number("SELECT obj_description(to_regclass('facts'), 'pg_class') = 'Moxal'"));
        if (is_ours == 0)
            return failure(ER_NOT_A_DATABASE, "non è un archivio di Moxal");
        // A role without rights is refused here, as a login.
        TRY(link_.run("SELECT FROM records, keys, facts, clients, messages LIMIT 0"));
        has_tables_ = true;
        return ok;
    }

    /// The tables are made in the transaction that fills them.
    ErrorCode create() {
        TRY(link_.open(connection_));
        TRY(begin_write({}, {}));
        is_new_ = true;
        if (TRY_VALUE(link_.number("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")) != 0)
            return failure(ER_FILE_EXISTS, "il database non è vuoto");
        TRY(link_.run("CREATE TABLE records (ref bigint PRIMARY KEY, data bytea NOT NULL)"));
        TRY(link_.run("CREATE TABLE keys (entry bytea PRIMARY KEY, ref bigint NOT NULL)"));
        TRY(link_.run("CREATE TABLE facts (name bytea PRIMARY KEY, value bytea NOT NULL)"));
        TRY(link_.run("COMMENT ON TABLE facts IS 'Moxal'"));
        TRY(link_.run("CREATE UNLOGGED TABLE clients (id bigint PRIMARY KEY, description bytea, removed bigint)"));
        return link_.run("CREATE UNLOGGED TABLE messages"
                         " (number bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, client bigint, body bytea)");
    }

    ErrorCode begin_snapshot() override { return link_.send("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

    ErrorCode begin_write(std::chrono::milliseconds patience, const SendAhead& ahead) override {
        if (is_new_)
            return ok;
        const ErrorCode result = wait_for_turn(patience, ahead);
        if (result.failed())
            rollback();
        return result == ER_DATABASE_BUSY ? failure(result, "un'altra postazione sta scrivendo") : result;
    }

    /// In the wait of the writes still on their way: the server runs nothing after one that fails, the COMMIT least.
    ErrorCode commit() override {
        const ErrorCode result = link_.run("COMMIT");
        if (result != ER_CONNECTION_LOST)
            return result;
        return failure(result, "non è noto se l'ultima operazione sia stata registrata: " + to_utf8(last_error_text()));
    }

    /// What failed before is waited for, and then the ROLLBACK is not: the next wait, which comes anyway, takes its
    /// answer, as after a snapshot.
    void rollback() override {
        static_cast<void>(link_.wait());
        end_snapshot();
    }

    void end_snapshot() override {
        if (link_.send("ROLLBACK").succeeded())
            link_.flush();
    }

    ErrorCode join(std::unique_ptr<Presence>& presence) override {
        auto joined = std::make_unique<PostgresPresence>();
        TRY(joined->join(connection_));
        presence = std::move(joined);
        return ok;
    }

private:
    SqlLink& link() override { return link_; }

    /// Each statement after the wait sees what the writer before has committed.
    /// The turn is the lock on the table of clients in the one mode that conflicts with itself and with no read or
    /// write (otherwise only VACUUM and ANALYZE take it). A writer waits for it without a snapshot, unlike for a
    /// function's lock, so that a queue of writers does not keep the server from pruning the old versions of the rows
    /// that each writer before them rewrites: on a busy server each read would otherwise walk past more of them.
    /// The advisory lock after it, then free at once, is the turn of the versions that took only that one.
    /// The reads sent ahead follow the locks in the pipeline, so they are answered once the turn has come.
    ErrorCode wait_for_turn(std::chrono::milliseconds patience, const SendAhead& ahead) {
        TRY(link_.send("BEGIN ISOLATION LEVEL READ COMMITTED"));
        if (patience.count() == 0) {
            if (has_tables_)
                TRY(link_.send("LOCK TABLE clients IN SHARE UPDATE EXCLUSIVE MODE NOWAIT"));
            const int taken = TRY_VALUE(link_.number("SELECT pg_try_advisory_xact_lock($1::int, 0)", {writer_lock}));
            if (taken != 1)
                return ER_DATABASE_BUSY;
        } else {
            TRY(link_.send("SELECT set_config('lock_timeout', $1::text, true)", {patience.count()}));
            if (has_tables_)
                TRY(link_.send("LOCK TABLE clients IN SHARE UPDATE EXCLUSIVE MODE"));
            TRY(link_.send("SELECT pg_advisory_xact_lock($1::int, 0)", {writer_lock}));
        }
        if (ahead)
            TRY(ahead());
        return link_.wait();
    }

    std::string connection_;
    PostgresLink link_;
    bool is_new_ = false;
    bool has_tables_ = false; ///< not yet while the database is being made
};

} // namespace

ErrorCode open_postgres(const std::string& connection, std::unique_ptr<Engine>& engine) {
    auto opened = std::make_unique<PostgresEngine>(connection);
    TRY(opened->open());
    engine = std::move(opened);
    return ok;
}

ErrorCode create_postgres(const std::string& connection, std::unique_ptr<Engine>& engine) {
    auto created = std::make_unique<PostgresEngine>(connection);
    TRY(created->create());
    engine = std::move(created);
    return ok;
}

} // namespace db
