// The other workstations, and the console's commands.
#include "database/core/client.h"
#include "framework/runtime/grow_buffer.h"

using namespace db;

namespace {

using Clients = std::vector<ClientSessionRecord>;

// Fills the list that the lookups, counts and commands below all start from; their numbering by
// position follows its order.
ErrorCode list_clients(Session& session, Clients& clients) {
    return session.storage.watch(session.presence->list_clients(clients));
}

// Runs the work once for each client that the number picks out: one id, or the whole list for
// all_clients. The first failure ends the loop, so clients further down are not reached.
template <class Work>
ErrorCode for_clients(int wanted, const Work& work) {
    return with_session([&](Session& session) {
        Clients clients;
        TRY(list_clients(session, clients));
        // With clients 3, 7 and 9 and 7 wanted, only 7 stays. For all_clients the first test is
        // already false and nothing is dropped.
        std::erase_if(clients, [&](const auto& client) { return wanted != all_clients && client.client_id != wanted; });
        for (const ClientSessionRecord& client : clients)
            TRY(session.storage.watch(work(*session.presence, client.client_id)));
        // An empty list here means that nobody matched, which is an error even when all_clients
        // was asked for.
        return clients.empty() ? ER_NO_KEY : ok;
    });
}

ErrorCode describe_clients(Session& session, std::vector<std::string>& lines) {
    Clients clients;
    TRY(list_clients(session, clients));
    for (const ClientSessionRecord& client : clients) {
        // The id is padded on the left to four places, so that names line up up to id 9999.
        lines.push_back(TXFormat("%4d %s", client.client_id.get(), terminated_text(client.name)));
        if (client.procedure != FourCharCode::None)
            lines.back() += " (" + code_to_text(client.procedure) + ")";
    }
    return ok;
}

ErrorCode describe_locks(Session& session, std::vector<std::string>& lines) {
    std::vector<HeldLock> locks;
    TRY(session.storage.watch(session.presence->list_others_locks(locks)));
    // The session's own locks come from its own memory and are added under its own client id. This
    // has to precede the sort, which then mixes them with the locks of the others by record.
    for (const Ref ref : session.locks())
        locks.push_back({ref, session.client_id()});
    std::ranges::sort(locks, {}, &HeldLock::ref);
    for (const HeldLock& lock : locks) {
        const StoreId store = StoreId::of(lock.ref);
        // A lock whose archive number is not in the catalogue has no code to print, and is left
        // out without an error.
        if (const Archive* archive = session.catalogue.find_by_number(store.archive))
            lines.push_back(TXFormat("%s azienda %d record %d: postazione %d", code_to_text(archive->code()),
                                     store.owner, id_of(lock.ref), lock.holder));
    }
    return ok;
}

// Commands are compared exactly, capitals included. An unknown one still adds a line of text, but
// the result is ER_BAD_CALL.
ErrorCode run_command(std::string_view command, std::vector<std::string>& lines) {
    if (command == "clients")
        return with_session([&](Session& session) { return describe_clients(session, lines); });
    if (command == "locks")
        return with_session([&](Session& session) { return describe_locks(session, lines); });
    lines.emplace_back(command == "version" ? QRMClientGetLibVersionCString() : "comando sconosciuto");
    return command == "version" ? ok : ER_BAD_CALL;
}

} // namespace

std::string workstation_and_user(const ClientSessionRecord& client) {
    std::string text(terminated_text(client.name));
    if (const std::string_view user = terminated_text(client.user); !user.empty())
        text.append(" (utente ").append(user).append(")");
    return text;
}

void QRMDeclareClientState(FourCharCode procedure) {
    const auto session = current_session();
    if (!session)
        return;
    // The description is changed in the session first and then published whole. The flags are
    // built anew each time, so FourCharCode::None takes RunningProcedure away and leaves LoggedIn.
    session->description.procedure = procedure;
    session->description.flags =
        ClientFlags::LoggedIn | (procedure == FourCharCode::None ? ClientFlags::None : ClientFlags::RunningProcedure);
    // If this fails, the next catalogue request tells the others.
    static_cast<void>(session->presence->describe_self(session->description));
}

int QRMClientNum() {
    constexpr int not_alone = 2;
    Clients clients;
    const ErrorCode result = with_session([&](Session& session) { return list_clients(session, clients); });
    // Without a login the list is still empty and the answer is 0. After another failure the count
    // is unknown, and 2 keeps a caller from concluding that it is alone.
    return result.succeeded() || result == ER_NOT_LOGGED_IN ? static_cast<int>(clients.size()) : not_alone;
}

ErrorCode QRMClientDataFromNum(ClientSessionRecord& record, int number, ClientLookup by) {
    Clients clients;
    TRY(with_session([&](Session& session) { return list_clients(session, clients); }));
    // The position counts from 1 and advances only in a search by position. With ids 3, 7 and 9,
    // number 2 finds client 7 by position and nothing by id. The record is written only on a
    // match.
    for (int position = 1; const ClientSessionRecord& client : clients)
        if (number == (by == ClientLookup::ById ? client.client_id.get() : position++)) {
            record = client;
            return ok;
        }
    return ER_NO_KEY;
}

ErrorCode QRMSendMessage(std::string_view text, int client) {
    return for_clients(client, [&](Presence& presence, int id) { return presence.send_message(id, text); });
}

ErrorCode QRMRemoveClient(int client) {
    return for_clients(client, [](Presence& presence, int id) { return presence.remove_client(id); });
}

ErrorCode QRMClientEXECMD(std::string_view command, GrowBuffer& reply) {
    std::vector<std::string> lines;
    // The result is kept until the lines are in the buffer, so the caller also gets the text of a
    // command that failed. A failure of the buffer itself is returned instead.
    const ErrorCode result = run_command(without_padding(command), lines);
    TRY(BFIsAllocated(reply) ? BFEmpty(reply) : BFInit(reply));
    // Each line carries its own zero byte, which marks where it ends in the reply.
    for (const std::string& line : lines)
        TRY(BFAppend(reply, line + '\0'));
    return result;
}
