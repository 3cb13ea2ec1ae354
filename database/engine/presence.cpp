/*
 * Keeps the client list and the messages as two tables behind link(), while derived classes supply
 * the locks that say which ids are alive. enrol() has to come first: the id it claims is the key
 * under which describe_self() writes. Rows can outlive their client, so a reader checks them
 * against the live ids.
 */
#include "database/engine/presence.h"

#include "database/errors.h"

#include <algorithm>

namespace db {

ErrorCode Presence::enrol() {
    for (int id = 1; id <= last_client_id; ++id) {
        if (TRY_VALUE(claim_id(id)) == 0)
            continue;
        id_ = id;
        // Messages to any_client survive this, as claimed ids start at 1.
        TRY(link().send("DELETE FROM messages WHERE client = $1", {id}));
        return link().run("DELETE FROM clients WHERE id = $1", {id});
    }
    return failure(ER_DATABASE_BUSY, "troppe postazioni collegate");
}

ErrorCode Presence::describe_self(ClientSessionRecord description) {
    description.client_id = id_;
    description.address = address_;
    description.port = port_;
    // On a conflict only the description changes, so a mark set by remove_client() stays until
    // enrol() deletes the row.
    return link().run("INSERT INTO clients (id, description, removed) VALUES ($1, $2, 0)"
                      " ON CONFLICT (id) DO UPDATE SET description = excluded.description",
                      {id_, text_of(bytes_of(description))});
}

ErrorCode Presence::list_clients(std::vector<ClientSessionRecord>& clients) {
    std::vector<int> live;
    TRY(list_live_ids(live));
    clients.clear();
    return link().run("SELECT id, description, removed FROM clients ORDER BY id", {}, [&](const SqlRow& row) {
        const ByteView description = bytes_of(row.bytes(1));
        // The bytes are copied over the record as they are, so their number must match. A null
        // description has none and is skipped.
        if (std::ranges::count(live, row.integer(0)) == 0 || description.size() != sizeof(ClientSessionRecord))
            return;
        ClientSessionRecord& client = clients.emplace_back();
        std::ranges::copy(description, writable_bytes_of(client).begin());
        if (row.integer(2) != 0) {
            client.state = ClientState::Removed;
            client.flags |= ClientFlags::Removed;
        }
    });
}

ErrorCode Presence::remove_client(int client) {
    return link().run("UPDATE clients SET removed = 1 WHERE id = $1", {client});
}

ErrorCode Presence::send_message(int client, std::string_view text) {
    return link().run("INSERT INTO messages (client, body) VALUES ($1, $2)", {client, text});
}

ErrorCode Presence::take_message(int client, std::optional<std::string>& text) {
    text.reset();
    // With no message waiting, min() is null, no row matches and text stays without a value.
    return link().run(
        "DELETE FROM messages WHERE number = (SELECT min(number) FROM messages WHERE client = $1) RETURNING body",
        {client}, [&](const SqlRow& row) { text = row.bytes(0); });
}

} // namespace db
