#include "database/definition.h"

const db::Definition& db::program_definition() {
    static const Definition definition = [] {
        // Version 2 of the customers keeps the targets and the fidelity card apart for each company: each starts
        // from the figures that the shared record held.
        const auto as_it_was = [](ByteView old_record) { return ByteVector(old_record.begin(), old_record.end()); };
        Definition program{.schema = program_schema(), .migration_steps = {{"DBCF"_cc, 1, as_it_was}}};
        register_rules(program.rules);
        return program;
    }();
    return definition;
}
