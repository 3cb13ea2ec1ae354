#include "database/definition.h"

const db::Definition& db::program_definition() {
    static const Definition definition = [] {
        Definition program{.schema = program_schema(), .migration_steps = {}};
        register_rules(program.rules);
        return program;
    }();
    return definition;
}
