// A fresh database for a test or a benchmark, on either engine. Needs no test framework.
#pragma once

#include "database/administration.h"
#include "database/connection.h"
#include "database/database.h"
#include "tests/support/postgres_server.h"

enum class EngineKind { Sqlite, Postgres };

/// Throws if the result is a failure, else returns its value.
int must(ErrorCode result);
/// Throws if the answer is a failure, else returns its value.
template <class T>
T must(const ErrorOr<T>& result) {
    must(result.error());
    return result.value();
}

/// In the current Sandbox. Its connection is current and logged in, to company 1 as user 1.
class TestDatabase {
public:
    explicit TestDatabase(std::string_view template_text = {}, EngineKind engine = EngineKind::Sqlite,
                          const db::Definition& definition = db::program_definition());

    /// Logs in again, as after QRMLogout.
    void log_in() { must(connection.open(location)); }

    /// What check_database finds.
    std::vector<std::string> faults() const;

    const db::Definition& definition;
    std::unique_ptr<PostgresServer> server; ///< none for SQLite
    db::Location location;
    db::Connection connection;
};

/// Another workstation on a database. It is the current connection only inside run().
class OtherWorkstation {
public:
    explicit OtherWorkstation(TestDatabase& database);

    template <class Work>
    auto run(const Work& work) {
        const Return back;
        connection.make_current();
        return work();
    }

    db::Connection connection;

private:
    struct Return {
        ~Return() { before->make_current(); }

        db::Connection* before = db::Connection::current();
    };
};
