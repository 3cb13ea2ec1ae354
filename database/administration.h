// Making, copying and checking whole databases.
#pragma once

#include "database/definition.h"
#include "database/location.h"
#include "framework/runtime/files/file_spec.h"

#include <optional>
#include <vector>

/// Makes a new file, or fills an empty PostgreSQL database, with one company: the seed rows and then those of the
/// template, a UTF-8 text that docs/database.md describes. It appears whole or not at all, and never replaces another.
ErrorCode create_database(const db::Location& location, std::string_view template_text = {},
                          const db::Definition& definition = db::program_definition());

/// Adds a company to the current connection's database, with the seed rows and the template's rows for the archives
/// that are its own. Returns its number; the current company stays.
ErrorCode add_company(std::string_view template_text = {});

/// A snapshot of one moment, taken while others write, into a new file or an empty PostgreSQL database.
ErrorCode copy_database(const db::Location& source, const db::Location& target);

/// Compares keys, counts and rows with the records, and describes in UTF-8 each fault found. It changes nothing.
ErrorCode check_database(const db::Location& location, std::vector<std::string>& faults,
                         const db::Definition& definition = db::program_definition());

/// Whether a program, this one or another, has the database file open.
bool is_database_file_in_use(const std::string& path);

/// Removes the log and its index that a database file left beside it when it ended without closing: they belong to
/// that database, and would be played into another put in its place.
void remove_database_logs(const std::string& path);

/// The database that the current connection is logged in to; none while it is not.
std::optional<db::Location> logged_in_location();

/// A database that the program lists, with its name in Windows-1252.
struct KnownDatabase {
    std::string name;
    db::Location location;
};

/// The `.moxl` files of the folder by name, then the lines of its `databases.cnf`, as QRMGetServerList lists them.
std::vector<KnownDatabase> known_databases(const FileSpec& folder);
