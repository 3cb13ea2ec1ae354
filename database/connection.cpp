/*
 * Keeps the process's connections in a list whose last element is the current one, through which
 * current_client and current_session find their way. The figures are read from the client's
 * session and are zero while there is none.
 */
#include "database/connection.h"

#include "database/core/client.h"

namespace db {
namespace {

/// The last is the current one. Never destroyed, so that a connection may end at any stage of the process's exit.
std::vector<Connection*>& connections() {
    static auto& all = *new std::vector<Connection*>;
    return all;
}

} // namespace

Connection::Connection() : Connection(program_definition()) {}

Connection::Connection(const Definition& definition) : client_(new Client{definition}) { make_current(); }

Connection::~Connection() {
    // The logout runs while this connection is still listed; only then does the one before it
    // become last.
    client_->log_out();
    std::erase(connections(), this);
}

Connection* Connection::current() { return connections().empty() ? nullptr : connections().back(); }

void Connection::make_current() {
    // Removed first, so that a connection is listed once: with A and B, making A current gives B,
    // A.
    std::erase(connections(), this);
    connections().push_back(this);
}

ErrorCode Connection::open(const Location& location) {
    make_current();
    client_->target = listed_by_location(location);
    return client_->log_in();
}

void Connection::set_change_listener(ChangeListener listener) { client_->settings.listener = std::move(listener); }

void Connection::set_writer_patience(std::chrono::milliseconds patience) {
    client_->settings.writer_patience = patience;
}

std::uint64_t Connection::server_waits() const {
    Session* session = client_->session.get();
    if (!session)
        return 0;
    // A session may have no presence; its waits then count as none.
    return session->storage.engine().waits() + (session->presence ? session->presence->waits() : 0);
}

std::uint64_t Connection::rows_read() const {
    Session* session = client_->session.get();
    return session ? session->storage.engine().rows_read() : 0;
}

Connection::WriterTurns Connection::writer_turns() const {
    Session* session = client_->session.get();
    if (!session)
        return {};
    const Storage::Turns& turns = session->storage.turns();
    return {turns.count, turns.waits, turns.held, turns.committing};
}

Client* current_client() {
    Connection* connection = Connection::current();
    return connection ? &connection->client() : nullptr;
}

// The shared pointer keeps the session alive for its caller, even if the client drops it
// meanwhile.
std::shared_ptr<Session> current_session() {
    const Client* client = current_client();
    return client ? client->session : nullptr;
}

} // namespace db
