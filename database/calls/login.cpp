// Starting the client, finding a database, and saying who works on which company.
#include "database/administration.h"
#include "database/core/client.h"
#include "database/core/passwords.h"
#include "database/core/writes.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/windows_1252.h"
#include "records/core/syst.h"
#include "records/core/tbpu.h"

#include <algorithm>
#include <optional>
#include <sstream>
using namespace db;

namespace {

constexpr std::int32_t library_version = 0x17B00;

/// The one that QRMClientInit has made, if it had to.
Connection* own_connection = nullptr;

/// The path of a file that the folder holds.
std::optional<Location> file_location(const FileSpec& spec) {
    std::string path;
    if (spec.status().failed() || native_path(spec, path).failed())
        return std::nullopt;
    return Location::file(path);
}

// Lists the files with the database extension that lie in the folder, leaving out folders. They
// are sorted by name, so the order does not depend on how the folder is scanned.
std::vector<ListedDatabase> files_in(const FileSpec& folder) {
    std::vector<ListedDatabase> found;
    // A folder that cannot be read lists nothing, as an empty one.
    (void)FAScanFolder(folder, false, [&found](const FileSpec& entry, bool is_folder) -> ErrorCode {
        if (is_folder || !entry.name().ends_with(database_extension))
            return ok;
        if (const std::optional<Location> location = file_location(entry))
            found.push_back(listed_by_location(*location));
        return ok;
    });
    std::ranges::sort(found, {}, &ListedDatabase::name);
    return found;
}

// Skips leading white space, reads up to the separator and cuts trailing blanks, so `  Sede | `
// gives `Sede`. The cut also removes the carriage return of a line that ends in CR LF. For a blank
// column find_last_not_of gives npos, and npos + 1 is 0, which leaves an empty text.
std::string next_column(std::istream& line, char separator) {
    std::string column;
    std::getline(line >> std::ws, column, separator);
    return column.substr(0, column.find_last_not_of(" \t\r") + 1);
}

/// A file's path as databases.cnf gives it: from the root, or from the data folder.
std::optional<Location> configured_file(const FileSpec& folder, const std::string& path) {
    // A path from the root needs no folder and is used as it stands.
    if (path.starts_with('/'))
        return file_location(spec_from_native_path(path));
    // The folder's names are not UTF-8 and separate their parts with backslashes, so both are
    // converted before the folder is asked. The attempt after this one uses the path unconverted.
    std::string name = from_utf8_lossy(path);
    std::ranges::replace(name, '/', '\\');
    if (const FileSpec inside = folder.with_name(name); inside.status().succeeded())
        return file_location(inside);
    // One beside the data folder, or further up.
    std::string base;
    if (native_path(folder, base).failed())
        return std::nullopt;
    return file_location(spec_from_native_path(base + "/" + path));
}

/// Each line is `name | description | path or connection string`.
void add_configured(const FileSpec& folder, std::vector<ListedDatabase>& found) {
    ByteVector bytes;
    // The file is optional: when it cannot be read, the databases already found stay as they are.
    if (FAReadWholeFile(bytes, folder.with_name("databases.cnf")).failed())
        return;
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    for (std::string text; std::getline(file, text);) {
        std::istringstream line(text);
        const std::string name = next_column(line, '|');
        const std::string description = next_column(line, '|');
        // The last column runs to the end of the line, so a connection string may itself contain
        // the bar that separates the columns.
        std::optional<Location> location = Location::parse(next_column(line, '\n'));
        // Lines that begin with # and lines without an address are passed over.
        if (name.starts_with('#') || location->address.empty())
            continue;
        // A file has to be found now, or its line is dropped. A server is listed without being
        // tried.
        if (location->kind == Location::Kind::File)
            location = configured_file(folder, location->address);
        if (location)
            found.push_back({from_utf8_lossy(name), from_utf8_lossy(description), *location});
    }
}

Location fixed_server(const ServerEntry& entry) {
    std::string connection = "dbname=moxal host=";
    // The numbers are joined with dots. The last one is recognised by its place in memory, so the
    // loop must run over references and not over copies.
    for (const std::uint8_t& number : entry.address)
        connection += std::to_string(number) + (&number == &entry.address.back() ? "" : ".");
    // Service ports 1133 and 1134 add no port to the connection string. Another one is lowered by
    // one: 2000 gives `port=1999`.
    constexpr std::uint32_t usual_service_port = 1133;
    if (entry.service_port != usual_service_port && entry.service_port != usual_service_port + 1)
        connection += " port=" + std::to_string(entry.service_port - 1);
    return Location::server(connection);
}

// Gives the calls below their client, or ER_NOT_INITIALISED when there is none, so that they need
// no test of their own.
template <class Work>
ErrorCode with_client(const Work& work) {
    Client* client = current_client();
    return client ? work(*client) : ER_NOT_INITIALISED;
}

ErrorCode check_user_exists(Session& session, RecordId user) {
    // contains answers with a number, 1 for a record that exists. A failure of the lookup is
    // returned as it is, and only a 0 becomes ER_NO_KEY.
    return TRY_VALUE(session.shared_store(TBPURecord::archive_code).contains(user)) == 1 ? ok : ER_NO_KEY;
}

} // namespace

std::vector<KnownDatabase> known_databases(const FileSpec& folder) {
    // Files of the folder come first, by name, followed by the configured ones in the order of
    // their lines. Descriptions are not passed on.
    std::vector<ListedDatabase> listed = files_in(folder);
    add_configured(folder, listed);
    std::vector<KnownDatabase> known;
    for (ListedDatabase& database : listed)
        known.push_back({std::move(database.name), std::move(database.location)});
    return known;
}

std::int32_t QRMClientGetLibVersion() { return library_version; }

std::string_view QRMClientGetLibVersionCString() { return "1.7.11"; }

ErrorCode QRMClientInit(ClientCallback callback) {
    // A connection is made only when none is current. A second call therefore just replaces the
    // callback.
    if (!Connection::current())
        own_connection = new Connection;
    // There is no null test here: this relies on a current connection having a client, including
    // the one just made.
    current_client()->settings.callback = std::move(callback);
    return ok;
}

ErrorCode QRMClientSetConfPGM(ByteView) { return ok; }

ErrorCode QRMClientStart(int, std::uint32_t product_code, int) {
    return with_client([&](Client& client) {
        // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
        client.product_code = static_cast<std::uint16_t>(product_code);
        return ok;
    });
}

void QRMClientEnd() {
    if (Client* client = current_client()) {
        // The logout and the clearing of the callback come before the delete, while the client
        // still exists. The callback is cleared because the client may belong to a connection made
        // elsewhere, which lives on.
        client->log_out();
        client->settings.callback = nullptr;
    }
    // Null when QRMClientInit found a connection already there, and then nothing is deleted.
    // Resetting the pointer makes a second call harmless.
    delete own_connection;
    own_connection = nullptr;
}

ErrorCode QRMGetServerList(std::span<ServerEntry> list) {
    return with_client([&](Client& client) -> ErrorCode {
        // The list is kept in the client because QRMSetServer later looks up an entry by its
        // position there. A new call replaces it, so positions from an earlier call may then mean
        // another database.
        client.listed = files_in(program_folder());
        add_configured(program_folder(), client.listed);
        // A short span receives only the first entries, and the result counts those written. The
        // client still keeps the whole list.
        const std::size_t count = std::min(list.size(), client.listed.size());
        for (std::size_t i = 0; i < count; ++i) {
            list[i] = {.list_position = i + 1, .transport = ServerEntry::listed, .product_code = client.product_code};
            set_terminated_text(list[i].name, client.listed[i].name);
            set_terminated_text(list[i].description, client.listed[i].description);
        }
        return static_cast<int>(count);
    });
}

ErrorCode QRMSetServer(const ServerEntry& entry) {
    return with_client([&](Client& client) {
        // The old target goes first, so a refused entry leaves no target at all. Positions count
        // from 1; a position of 0 wraps round to a huge number when 1 is taken off, and fails the
        // test against the size.
        client.target.reset();
        if (entry.transport == ServerEntry::tcp)
            client.target = listed_by_location(fixed_server(entry));
        else if (entry.transport == ServerEntry::listed && entry.list_position - 1 < client.listed.size())
            client.target = client.listed[entry.list_position - 1];
        return client.target ? ok : ER_BAD_CALL;
    });
}

ErrorCode set_server_file(std::string_view native_path) {
    return with_client([&](Client& client) {
        const Location location = Location::parse(native_path);
        // One that databases.cnf lists goes by the name it has there, however it is reached.
        std::vector<ListedDatabase> configured;
        add_configured(program_folder(), configured);
        // Kind and address must both be equal to the last character for the configured name and
        // description to be used.
        const auto listed = std::ranges::find_if(configured, [&location](const ListedDatabase& database) {
            return database.location.kind == location.kind && database.location.address == location.address;
        });
        client.target = listed != configured.end() ? *listed : listed_by_location(location);
        return ok;
    });
}

ErrorCode QRMInternalLogin(std::uint32_t, std::uint32_t, std::uint32_t, LoginReply& reply) {
    // The client id goes out both in the reply and as the result. When the login fails, the reply
    // is left as it was.
    reply.client_id = TRY_VALUE(with_client([](Client& client) { return client.log_in(); }));
    return reply.client_id;
}

void QRMLogout() {
    if (Client* client = current_client())
        client->log_out();
}

UserNames QRMNeedsUserName() {
    ByteVector is_on;
    const ErrorCode result =
        with_session([&](Session& session) { return session.storage.read_fact(fact_name(Fact::UserNames), is_on); });
    // Names are dispensed with only if the fact was read and is empty. Any failure, a missing
    // session included, counts as Needed.
    return result.succeeded() && is_on.empty() ? UserNames::NotNeeded : UserNames::Needed;
}

ErrorCode QRMSetTBPUMode(bool user_names) {
    return with_transaction([&](Session& session) {
        // QRMNeedsUserName looks only at whether the fact is empty, so a single byte stands for
        // yes and no bytes for no.
        return session.storage.set_fact(fact_name(Fact::UserNames), user_names ? ByteVector{1} : ByteVector{});
    });
}

ErrorCode QRMAuthenticateUser(std::string_view name, std::string_view password, RecordId& user) {
    const auto by_name = TBPURecord::Key::by_name;
    return with_index(TBPURecord::archive_code, by_name.number, Warehouse::Reference, [&](const Index& index) {
        std::string entry;
        const ErrorCode found = index.find_first(index.matching(by_name(without_padding(name))), entry);
        // An unknown name gets the error for a wrong user or password, which does not tell the
        // caller that the name is missing. Other failures keep their own code.
        const RecordId id = TRY_VALUE(found == ER_NO_KEY ? ER_WRONG_USER_OR_PASSWORD : found);
        TRY(verify_password(index.store().storage(), id, password));
        // Written only after the password has been verified, so a refused login leaves the
        // caller's user id alone.
        user = id;
        return ok;
    });
}

ErrorCode set_password(RecordId user, std::string_view text) {
    return with_transaction([&](Session& session) {
        // Tested first, so that no password is stored for a user who does not exist. Password and
        // mark then change in the same transaction.
        TRY(check_user_exists(session, user));
        TRY(store_password(session.storage, user, text));
        // The record no longer waits for its password to be enciphered: that has been done.
        return set_mark(session.shared_store(TBPURecord::archive_code), user, TBPURecord::enciphered_password, false);
    });
}

bool has_password(RecordId user) {
    // Only a result of 1 counts as yes. False thus also covers a question that could not be
    // answered, such as one without a session.
    return with_session([&](Session& session) { return is_password_set(session.storage, user); }) == 1;
}

ErrorCode QRMClientSetUserID(RecordId user, std::string_view name) {
    return with_session([&](Session& session) {
        // The id is taken over even when the name is empty. In that case the name shown to the
        // others stays the former one and nothing is published.
        session.user = user;
        if (name.empty())
            return ok;
        set_terminated_text(session.description.user, name);
        return session.presence->describe_self(session.description);
    });
}

ErrorCode QRMClientSetCurrentAzienda(int company) {
    return with_session([&](Session& session) {
        // The company must have its record in the shared status archive. Otherwise the session
        // stays with the company it had.
        if (TRY_VALUE(session.shared_store(SystemStatus::archive_code).contains(company)) == 0)
            return ER_NO_KEY;
        session.company = company;
        // What the storage remembers was read for the former company, and must not answer requests
        // for the new one.
        session.storage.forget_reads();
        return ok;
    });
}

ErrorCode QRMClientSetREF(Warehouse warehouse) {
    return with_session([&](Session& session) {
        session.reference_warehouse = warehouse;
        // As with a change of company, earlier reads belong to the former warehouse and have to
        // go.
        session.storage.forget_reads();
        return ok;
    });
}
