/*
 * Maps the file paths by which a scenario names its books to the connection strings that stand for
 * them in a run on the server. server_books_at() is the lookup behind the rest:
 * new_server_books_at() asks it before it adds a database, and with_server_books() uses it to
 * rewrite one line. What one call leaves for the next is on disk, in the databases.cnf beside the
 * books. makes_books_on_server() has to be asked before list_server_books() writes its entry, as
 * it wants a folder that knows no database.
 */
#include "tests/scenarios/verbs/server_books.h"

#include "app/shell/wizard.h"
#include "database/administration.h"
#include "database/location.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/windows_1252.h"
#include "tests/support/sandbox.h"

#include <cctype>

namespace {

bool is_on_server(const Workstation& station) {
    return db::Location::parse(station.database()).kind == db::Location::Kind::Server;
}

// Text of blanks and tabs alone gives an empty string; without that test, substr() would throw on
// npos.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? ""
                                           : std::string(text.substr(first, text.find_last_not_of(" \t") + 1 - first));
}

} // namespace

bool makes_books_on_server(const Workstation& station) {
    return station.makes_database() && is_on_server(station) && known_databases(program_folder()).empty();
}

void list_server_books(const Workstation& station) {
    std::string path;
    if (native_path(program_folder().with_name("databases.cnf"), path).failed())
        throw std::runtime_error("the data folder has no path");
    write_file(path, std::string(default_archive_name) + " |  | " + station.database() + "\r\n");
}

std::optional<std::string> server_books_at(const Workstation& station, const std::filesystem::path& file) {
    // A file that exists wins over an entry in the list; the empty result tells the caller to keep
    // the path as it is.
    if (!is_on_server(station) || file.extension() != db::database_extension || std::filesystem::exists(file))
        return std::nullopt;
    // A bare "x.moxl" has an empty parent path until absolute() puts the current folder before it.
    const std::filesystem::path whole = std::filesystem::absolute(file).lexically_normal();
    // Joining "" leaves a separator at the end, so the path names the folder itself.
    const FileSpec folder = spec_from_native_path((whole.parent_path() / "").native());
    const std::optional<db::Location> server = known_server_named(from_utf8_lossy(whole.stem().native()), folder);
    return server ? std::optional(server->address) : std::nullopt;
}

std::optional<std::string> new_server_books_at(Workstation& station, const std::filesystem::path& file) {
    // Tested here as well, because an empty result of server_books_at() does not tell books that
    // are not listed from a path that is not for the server.
    if (!is_on_server(station) || file.extension() != db::database_extension || std::filesystem::exists(file))
        return std::nullopt;
    if (std::optional<std::string> listed = server_books_at(station, file))
        return listed;
    // A database's name that needs no quotes.
    std::string name = file.stem().string();
    // "Prova 2024" becomes "prova_2024", and the database "books_prova_2024". The cast to unsigned
    // char is needed because isalnum() and tolower() are undefined for negative values.
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                        : '_';
    const std::string connection = station.add_server_database("books_" + name);
    const std::filesystem::path list = file.parent_path() / "databases.cnf";
    // The old lines are written back before the new one. The entry keeps the stem's own spelling,
    // not the database's name, since the lookup goes by the stem.
    write_file(list, read_file(list) + file.stem().string() + " |  | " + connection + "\r\n");
    return connection;
}

std::string with_server_books(const Workstation& station, const std::filesystem::path& path, const std::string& line) {
    // name | description | path or connection string
    const std::size_t first = line.find('|');
    const std::size_t second = first == std::string::npos ? first : line.find('|', first + 1);
    if (second == std::string::npos)
        return line;
    const std::string file = trimmed(line.substr(second + 1));
    // A relative path counts from the folder of databases.cnf, not from the current one:
    // "Prova.moxl" in the list at data/databases.cnf means data/Prova.moxl.
    const std::optional<std::string> server =
        file.empty() ? std::nullopt
                     : server_books_at(station, file.starts_with('/') ? file : (path.parent_path() / file).string());
    return server ? line.substr(0, second + 1) + ' ' + *server : line;
}
