// The inside of a Connection: its settings, the database it aims at, and its session while it is logged in.
#pragma once

#include "database/core/session.h"

#include <cstring>

namespace db {

struct ListedDatabase {
    std::string name;
    std::string description;
    Location location;
};

/// Named after its file, or its PostgreSQL database.
ListedDatabase listed_by_location(const Location& location);

struct Client {
    ErrorCode log_in();
    void log_out();

    const Definition& definition;
    ClientSettings settings;
    std::uint16_t product_code = 0;
    std::vector<ListedDatabase> listed; ///< as QRMGetServerList last found them
    std::optional<ListedDatabase> target;
    std::shared_ptr<Session> session;
    std::vector<std::weak_ptr<QRMRequest>> waiting_requests;
};

/// Null when the process has no connection.
Client* current_client();
/// Null when it is not logged in either.
std::shared_ptr<Session> current_session();

/// One call of the public interface.
template <class Work>
ErrorCode with_session(const Work& work, const std::shared_ptr<Session>& session = current_session()) {
    if (!session)
        return ER_NOT_LOGGED_IN;
    ++session->description.request_count;
    const ErrorCode result = work(*session);
    session->settle();
    return result;
}

/// One call that is one transaction.
template <class Work>
ErrorCode with_transaction(const Work& work) {
    return with_session([&](Session& session) { return session.write([&] { return work(session); }); });
}

template <class Work>
ErrorCode with_store(FourCharCode archive, Warehouse warehouse, const Work& work) {
    return with_session([&](Session& session) {
        Store store;
        TRY(session.open_store(archive, store, warehouse));
        return work(session, store);
    });
}

template <class Work>
ErrorCode with_index(FourCharCode archive, int key_number, Warehouse warehouse, const Work& work) {
    return with_session([&](Session& session) {
        Index index;
        TRY(session.open_index(archive, key_number, index, warehouse));
        return work(index);
    });
}

/// A short buffer gets the record's first bytes; the rest of a long one stays as it is.
inline void deliver(ByteView record, ByteSpan buffer) {
    if (const std::size_t size = std::min(record.size(), buffer.size()); size > 0)
        std::memmove(buffer.data(), record.data(), size);
}

} // namespace db
