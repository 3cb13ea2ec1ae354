// What a program expects of its database: the archives, their rules, and how to bring older layouts up to date.
#pragma once

#include "database/posting/rules.h"
#include "records/schema.h"

namespace db {

/// Takes the records of an archive from layout version `from_version` to the next.
struct MigrationStep {
    FourCharCode archive;
    int from_version;
    /// Gets a record with its company part, once for each company and warehouse that has one.
    std::function<ByteVector(ByteView old_record)> convert;
};

struct Definition {
    Schema schema;
    Rules rules;
    std::vector<MigrationStep> migration_steps;
};

/// program_schema(), with the rules of register_rules().
const Definition& program_definition();

} // namespace db
