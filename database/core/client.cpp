/*
 * Starts and ends a client's session with the database it aims at. Logging in opens an engine,
 * builds a session around it, joins the other clients, brings the database up to date and
 * announces this client; the session is stored in the client only after all that has succeeded.
 * Logging out takes the session away first, then rolls back what is open and writes the logout to
 * the journal.
 */
#include "database/core/client.h"

#include "database/core/migration.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/lglg.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace db {
namespace {

std::string workstation_name() {
    std::array<char, HOST_NAME_MAX + 1> name{};
    // One byte less than the buffer holds is offered, so the last stays zero and ends even a
    // truncated name.
    gethostname(name.data(), name.size() - 1);
    return from_utf8_lossy(name.data());
}

/// The system account that runs the program, which tells apart two users of one machine.
std::string account_name() {
    // An account without an entry in the user database falls back on USER, and then on an empty
    // name.
    if (const passwd* account = getpwuid(geteuid()); account != nullptr && account->pw_name != nullptr)
        return from_utf8_lossy(account->pw_name);
    const char* user = std::getenv("USER");
    return user != nullptr ? from_utf8_lossy(user) : std::string();
}

ErrorCode announce(Session& session) {
    ClientSessionRecord& description = session.description;
    const DateTime now = current_moment();
    description.state = ClientState::Active;
    description.flags = ClientFlags::LoggedIn;
    description.connected_on = description.active_on = now.day;
    description.connected_at = description.active_at = now.time;
    set_terminated_text(description.name, workstation_name());
    set_terminated_text(description.user, account_name());
    return session.presence->describe_self(description);
}

void queue_workstation_event(Session& session, JournalEvent event) {
    LGLGRecord entry;
    entry.event = to_underlying(event);
    entry.parameters[0] = session.client_id();
    session.journal.queue(entry, terminated_text(session.description.name));
}

// Two codes are translated for the login; the rest, success included, pass unchanged.
ErrorCode as_login_error(ErrorCode result) {
    if (result == ER_DATA_DAMAGED)
        return ER_DATABASE_CORRUPT;
    return result == ER_CONNECTION_LOST ? ER_DATABASE_UNREACHABLE : result;
}

} // namespace

ListedDatabase listed_by_location(const Location& location) {
    std::string_view name = location.address;
    constexpr std::string_view name_setting = "dbname=";
    if (location.kind == Location::Kind::Server && name.find(name_setting) != std::string_view::npos) {
        name.remove_prefix(name.find(name_setting) + name_setting.size());
        // Both `host=db dbname=acme user=x` and a query `?dbname=acme&user=x` give `acme`; without
        // a separator the rest of the text is taken.
        name = name.substr(0, name.find_first_of(" &"));
    } else {
        if (location.kind == Location::Kind::Server)
            name = name.substr(0, name.find('?'));
        // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name stays.
        name.remove_prefix(name.rfind('/') + 1);
        if (name.ends_with(database_extension))
            name.remove_suffix(database_extension.size());
    }
    return {.name = from_utf8_lossy(name), .location = location};
}

ErrorCode Client::log_in() {
    log_out();
    if (!target)
        return failure(ER_DATABASE_UNREACHABLE, "non è stato scelto un archivio");
    std::unique_ptr<Engine> engine;
    TRY(Engine::open(target->location, engine));
    const auto opened = std::make_shared<Session>(std::move(engine), definition, settings);
    opened->database_name = target->name;
    if (const ErrorCode result = opened->storage.engine().join(opened->presence); result.failed())
        return is_engine_failure(result) ? ER_DATABASE_UNREACHABLE : result;
    TRY(as_login_error(bring_up_to_date(*opened)));
    TRY(as_login_error(announce(*opened)));

    opened->journal.inherit();
    queue_workstation_event(*opened, JournalEvent::Login);
    session = opened;
    opened->settle();
    return opened->client_id();
}

void Client::log_out() {
    waiting_requests.clear();
    // The client counts as logged out from here on, while `ending` keeps the session alive for the
    // steps below.
    const std::shared_ptr<Session> ending = std::move(session);
    if (!ending)
        return;
    while (ending->storage.depth() > 0)
        ending->rollback();
    queue_workstation_event(*ending, JournalEvent::Logout);
    ending->journal.write_queued();
    ending->journal.bequeath();
}

} // namespace db
