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
#include "resources/tables/accounting.h"

ArchiveDecl table_declaration(FourCharCode table, std::vector<FourCharCode> columns, int window_layout) {
    const TableSettings* settings = find_table_settings(table);
    if (!settings)
        return {.archive = table, .columns = std::move(columns)};
    return {.archive = table,
            .command = settings->command,
            .title = settings->title,
            .list_member = settings->list_member,
            .record_member = settings->record_member,
            .record_layout = settings->record_layout,
            .form = settings->form,
            .window_layout = window_layout,
            .sort_menu = settings->sort_menu,
            .columns = std::move(columns)};
}

void register_tables(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_tables_handler();
    register_table_forms();
    register_accounting_tables();
    declare_archive(table_declaration("TBAI"_cc, {"AICD"_cc, "AIDE"_cc, "AIPE"_cc}));
    declare_archive(table_declaration("TBZO"_cc, {"ZOCD"_cc, "ZODE"_cc}));
    declare_archive(table_declaration("TBTP"_cc, {"TPCD"_cc, "TPDE"_cc}));
    declare_archive(table_declaration("TBVE"_cc, {"VECD"_cc, "VEDE"_cc, "VELO"_cc}));
    declare_archive(table_declaration("TBPG"_cc, {"CPCD"_cc, "CPDE"_cc, "CPTP"_cc, "CPNR"_cc}));
    declare_archive(table_declaration("TBCC"_cc, {"CACD"_cc, "CADE"_cc, "CATI"_cc, "CAGI"_cc}));
    declare_archive(table_declaration("TBRV"_cc, {"RVCD"_cc, "RVDE"_cc, "RVTP"_cc, "RVUA"_cc}));
    declare_archive(table_declaration("TBUT"_cc, {"UTCO"_cc, "UTRS"_cc, "UTLO"_cc, "UTPI"_cc}));
    declare_archive(table_declaration("TBCO"_cc, {"GCCD"_cc, "GCDE"_cc}));
    declare_archive(table_declaration("TBCB"_cc, {"CBCD"_cc, "CBDE"_cc, "CBTI"_cc, "CBPS"_cc}));
    declare_archive(table_declaration("TBQA"_cc, {"QACD"_cc, "QADE"_cc, "QAPE"_cc}));
    declare_archive(table_declaration("TBQC"_cc, {"QCCD"_cc, "QCDE"_cc, "QCCT"_cc, "QCPE"_cc}));
    declare_archive(table_declaration("TBCR"_cc, {"CRCD"_cc, "CRDE"_cc, "CRTC"_cc}));
    declare_archive(table_declaration("TBMM"_cc, {"MMCD"_cc, "MMDE"_cc}));
    declare_archive(table_declaration("TBRG"_cc, {"CGCD"_cc, "CGDE"_cc, "CGTI"_cc}, layouts::recg));
    // Some 250 lines whose label tells apart those of the same description: long and wide enough to read at once.
    ArchiveDecl groupings = table_declaration("TBXE"_cc, {"XECD"_cc, "XECC"_cc, "XEDE"_cc, "XELI"_cc}, layouts::recx);
    groupings.list_size = {800, 560};
    declare_archive(std::move(groupings));
    register_sales_tables();
    register_vat_tables();
    register_users_table();
    register_fixed_codes();
    register_archive_status();
}
