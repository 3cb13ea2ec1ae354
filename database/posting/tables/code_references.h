// The deletion rule of the code tables: an element whose code another record still names is only marked.
#pragma once

#include "database/posting/rules.h"
#include "records/schema.h"

namespace db {

/// The fields of the schema's archives that name a record of `table` by one of its keys.
std::vector<CodeLookup> code_references(const Schema& schema, FourCharCode table);

/// Whether any record of the schema names this stored element of `table`.
ErrorCode is_code_in_use(const Schema& schema, FourCharCode table, ByteView stored);

/// A may_delete rule for every code table (an archive whose code begins with TB) that some field refers to.
void add_code_table_rules(Rules& rules, const Schema& schema);

} // namespace db
