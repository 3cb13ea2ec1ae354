// The code tables that the program offers so far, and the one call that gives each its handler, form and windows.
#pragma once

#include "app/archives/archive_decl.h"

class ProgramRegistry;

/// The table's `archive` line of resources/tables/tables.res; only its code for a table that has none.
ArchiveDecl table_declaration(FourCharCode table);

/// The tables handler for every table, the forms' procedures, and the declarations of the tables that have a form.
void register_tables(ProgramRegistry& registry);
