/*
 * Fills a program registry with the code tables: the handler, the forms' procedures, the window
 * declarations and the groups of tables that register themselves. The registry is made current
 * first, because the registration calls that follow take no registry argument. Each declaration is
 * looked up by table code in the declared archives.
 */
#include "app/archives/tables/tables.h"

#include "app/archives/tables/accounting_tables.h"
#include "app/archives/tables/archive_status.h"
#include "app/archives/tables/fixed_codes.h"
#include "app/archives/tables/sales_tables.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/users_table.h"
#include "app/archives/tables/vat_tables.h"
#include "app/archives/tables_handler.h"
#include "framework/runtime/program_registry.h"
#include "resources/declared_archives.h"

// A table found in the list gets its full declaration; one that is absent yields a declaration
// with only the archive code set, so the caller always has something to register.
ArchiveDecl table_declaration(FourCharCode table) {
    const DeclaredArchive* declared = find_declared_archive(declared::archives, table);
    return declared ? archive_declaration(*declared) : ArchiveDecl{.archive = table};
}

void register_tables(ProgramRegistry& registry) {
    // Has to stay in scope until the last registration below: it is a named object for that
    // reason, as an unnamed temporary would end with its own statement.
    const UseProgramRegistry filling(registry);
    register_tables_handler();
    register_table_forms();
    register_accounting_tables();
    declare_archive(table_declaration("TBAI"_cc));
    declare_archive(table_declaration("TBZO"_cc));
    declare_archive(table_declaration("TBTP"_cc));
    declare_archive(table_declaration("TBVE"_cc));
    declare_archive(table_declaration("TBPG"_cc));
    declare_archive(table_declaration("TBCC"_cc));
    declare_archive(table_declaration("TBRV"_cc));
    declare_archive(table_declaration("TBUT"_cc));
    declare_archive(table_declaration("TBCO"_cc));
    declare_archive(table_declaration("TBCB"_cc));
    declare_archive(table_declaration("TBQA"_cc));
    declare_archive(table_declaration("TBQC"_cc));
    declare_archive(table_declaration("TBCR"_cc));
    declare_archive(table_declaration("TBMM"_cc));
    declare_archive(table_declaration("TBRG"_cc));
    // Some 250 lines whose label tells apart those of the same description: its list is declared long and wide
    // enough to read at once.
    declare_archive(table_declaration("TBXE"_cc));
    register_sales_tables();
    register_vat_tables();
    register_users_table();
    register_fixed_codes();
    register_archive_status();
}
