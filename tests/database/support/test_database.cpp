#include "tests/database/support/test_database.h"

#include "framework/runtime/windows_1252.h"
#include "tests/support/prepared_files.h"
#include "tests/support/sandbox.h"

#include <stdexcept>

int must(ErrorCode result) {
    if (result.failed())
        throw std::runtime_error("error " + std::to_string(result.value()) + ": " + to_utf8(last_error_text()));
    return result.value();
}

namespace {

constexpr std::string_view books_file = "Prova.moxl";
/// In the cluster that a server starts from, the books that each test's database copies.
constexpr std::string_view template_database = "preset";

/// Books made from a template are copies of one file that this build made from it at the same moment: the books hold
/// the moment at which each record was written. Other books, and those of the real clock, are made as they come.
bool makes_a_copy(std::string_view template_text, const db::Definition& definition) {
    return !template_text.empty() && &definition == &db::program_definition() && standing_clock();
}

std::string inputs_of(std::string_view template_text) { return *standing_clock() + '\n' + std::string(template_text); }

void copy_books(const db::Location& location, std::string_view template_text) {
    const std::filesystem::path prepared =
        prepared_folder("books", inputs_of(template_text), [&](const std::filesystem::path& folder) {
            must(create_database(db::Location::file(folder / books_file), template_text));
        });
    std::filesystem::copy_file(prepared / books_file, location.address);
}

/// A cluster whose template database holds the books, saved by a server of its own.
std::filesystem::path books_cluster(std::string_view template_text) {
    const std::string inputs = installed_postgres_servers() + inputs_of(template_text);
    return prepared_folder(
               "postgres-books", inputs,
               [&](const std::filesystem::path& folder) {
                   PostgresServer server;
                   must(create_database(db::Location::server(server.add_database(std::string(template_database))),
                                        template_text));
                   server.save_cluster((folder / "cluster.tar").string());
               }) /
           "cluster.tar";
}

std::unique_ptr<PostgresServer> server_for(EngineKind engine, bool copies, std::string_view template_text) {
    if (engine != EngineKind::Postgres)
        return nullptr;
    return std::make_unique<PostgresServer>(copies ? books_cluster(template_text).string() : std::string());
}

} // namespace

TestDatabase::TestDatabase(std::string_view template_text, EngineKind engine, const db::Definition& definition)
    : TestDatabase(template_text, engine, definition, makes_a_copy(template_text, definition)) {}

TestDatabase::TestDatabase(std::string_view template_text, EngineKind engine, const db::Definition& definition,
                           bool copies)
    : definition(definition), server(server_for(engine, copies, template_text)),
      location(server ? db::Location::server(
                            server->add_database("moxal", copies ? std::string(template_database) : std::string()))
                      : db::Location::file(sandbox_path(books_file))),
      connection(definition) {
    if (!copies)
        must(create_database(location, template_text, definition));
    else if (!server)
        copy_books(location, template_text);
    log_in();
}

std::vector<std::string> TestDatabase::faults() const {
    std::vector<std::string> found;
    must(check_database(location, found, definition));
    return found;
}

OtherWorkstation::OtherWorkstation(TestDatabase& database) : connection(database.definition) {
    must(connection.open(database.location));
    database.connection.make_current();
}
