#include "tests/database/support/test_database.h"

#include "framework/runtime/windows_1252.h"
#include "tests/support/sandbox.h"

#include <stdexcept>

int must(ErrorCode result) {
    if (result.failed())
        throw std::runtime_error("error " + std::to_string(result.value()) + ": " + to_utf8(last_error_text()));
    return result.value();
}

TestDatabase::TestDatabase(std::string_view template_text, EngineKind engine, const db::Definition& definition)
    : definition(definition), server(engine == EngineKind::Postgres ? std::make_unique<PostgresServer>() : nullptr),
      location(server ? db::Location::server(server->add_database()) : db::Location::file(sandbox_path("Prova.moxl"))),
      connection(definition) {
    must(create_database(location, template_text, definition));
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
