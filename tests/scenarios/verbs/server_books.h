// The books of a run on PostgreSQL. The first program makes them in the server's database, which its data folder lists
// in databases.cnf under the name that the wizard gives new books; a verb that names them by the path that their file
// has in a run on SQLite reaches them on the server.
#pragma once

#include "tests/driver/scenario.h"

#include <filesystem>
#include <optional>
#include <string>

/// True, before the first start of a run on the server, when the program's data folder knows no database: the
/// program then opens its wizard, and the server's database is to receive what the wizard makes.
bool makes_books_on_server(const Workstation& station);
/// Lists the server's database in the data folder's databases.cnf under the wizard's archive name. The wizard, which
/// the program opened because it knew no database, then fills it in place of making a file.
void list_server_books(const Workstation& station);

/// The connection string of the server's database, when the run is on the server and `file` names books that are no
/// file but the databases.cnf of its folder lists under their name as that database.
std::optional<std::string> server_books_at(const Workstation& station, const std::filesystem::path& file);
/// In a run on the server, the books that moxal-db is to make as a new file `NAME.moxl` become a new database of the
/// server, which the databases.cnf of that folder then lists under NAME; its connection string.
std::optional<std::string> new_server_books_at(Workstation& station, const std::filesystem::path& file);
/// A line of the databases.cnf at `path`, with the server's connection string in place of a file that
/// server_books_at() finds there.
std::string with_server_books(const Workstation& station, const std::filesystem::path& path, const std::string& line);
