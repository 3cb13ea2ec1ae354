// One client of a database. Every other call of this package acts on the current connection.
#pragma once

#include "database/errors.h"
#include "database/location.h"
#include "database/types.h"
#include "framework/runtime/bytes.h"

#include <chrono>
#include <functional>
#include <memory>

namespace db {

struct Client;
struct Definition;

struct StoredChange {
    FourCharCode archive;
    JournalEvent event; ///< Insert, Update or Delete
    int company;
    RecordId id;
    ByteVector record; ///< as stored, or as it was before the deletion
};

using ChangeListener = std::function<void(const StoredChange&)>;

/// A new connection becomes the process's current one; when it ends, the one before it does again.
class Connection {
public:
    /// For program_definition().
    Connection();
    /// The definition must outlive it.
    explicit Connection(const Definition& definition);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Null when the process has none.
    static Connection* current();
    void make_current();

    /// Makes it current and logs in, to company 1 as user 1.
    ErrorCode open(const Location& location);

    /// Is told of each stored request, after the commit.
    void set_change_listener(ChangeListener listener);

    /// How long a writer waits for its turn; ten seconds at first.
    void set_writer_patience(std::chrono::milliseconds patience);

    /// The round trips to the database since the login whose answer this connection waited for, its client list's
    /// included: the figure that the work under the writer's lock is measured by.
    std::uint64_t server_waits() const;
    /// The rows that the database has answered this connection since the login, its client list's left out.
    std::uint64_t rows_read() const;

    /// The writer's turns that this connection has had since the login: how many, the waits for the server inside
    /// them, and how long it held them, from the answer that gave it the turn to that of its commit; of that, how
    /// long from sending the last writes to the answer of the commit.
    struct WriterTurns {
        std::uint64_t count = 0;
        std::uint64_t waits = 0;
        std::chrono::nanoseconds held{};
        std::chrono::nanoseconds committing{};
    };
    WriterTurns writer_turns() const;

    /// For this package.
    Client& client() { return *client_; }

private:
    std::unique_ptr<Client> client_;
};

} // namespace db
