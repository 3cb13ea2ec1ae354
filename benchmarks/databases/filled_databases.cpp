/*
 * Creates each database file on first request, fills it in one transaction and hands out its
 * location; later requests find the file and skip the fill.
 */
#include "benchmarks/databases/filled_databases.h"

#include "database/transaction.h"
#include "tests/database/support/test_database.h"

#include <unistd.h>

FilledDatabases::FilledDatabases(std::string_view kind)
    : folder_(std::filesystem::temp_directory_path() /
              ("moxal-" + std::string(kind) + "-" + std::to_string(getpid()))) {}

// Every location handed out points into this folder, so none may be used after the object is gone.
FilledDatabases::~FilledDatabases() { std::filesystem::remove_all(folder_); }

db::Location FilledDatabases::with(const std::string& name, const std::function<void()>& fill) {
    const auto location = db::Location::file(folder_ / (name + ".moxl"));
    if (std::filesystem::exists(location.address))
        return location;
    std::filesystem::create_directories(folder_);
    must(create_database(location, {}, db::program_definition()));
    // Declared before the transaction, so it is destroyed after it.
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    db::Transaction transaction;
    fill();
    must(transaction.commit());
    return location;
}
