// The code tables that the program offers so far, and the one call that gives each its handler, form and windows.
#pragma once

#include "app/archives/archive_decl.h"

class ProgramRegistry;

/// A table's declaration: its windows and form from its settings, and the columns of its list.
ArchiveDecl table_declaration(FourCharCode table, std::vector<FourCharCode> columns, int window_layout = 0);

/// The tables handler for every table, the forms' procedures, and the declarations of the tables that have a form.
void register_tables(ProgramRegistry& registry);
