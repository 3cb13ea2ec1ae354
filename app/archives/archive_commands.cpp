#include "app/archives/archive_commands.h"

#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/business_tables.h"
#include "app/archives/tables_handler.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/shell/user_login.h"
#include "database/qrm.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/item_list.h"
#include "framework/ui/forms/form_view.h"
#include "resources/tables/tables.h"

#include <algorithm>

namespace {

/// A code table's command, with the numbers of its settings row.
ArchiveCommand command_of(const TableSettings& table) {
    return {table.command, table.code, table.list_member, list_layout_of(table.record_layout), table.record_member};
}

ArchiveCommand command_of(const ArchiveDecl& declaration) {
    return {declaration.command, declaration.archive, declaration.list_member, declaration.list_layout(),
            declaration.record_member};
}

/// Whether the configuration lets the command's window open; a refusal has been shown.
bool configuration_allows(const ArchiveCommand& command) {
    const ErrorCode checked = check_command_configuration(command.archive);
    if (checked == ok)
        return true;
    show_message_by_code(checked);
    return false;
}

/// Whether the archive's first form is there for its record window to show.
bool has_record_form(FourCharCode archive) {
    if (const ArchiveDecl* declaration = find_archive_decl(archive))
        return FMLoadForm(declaration->form) != nullptr;
    if (const TableSettings* table = find_table_settings(archive))
        return FMLoadForm(table->form) != nullptr;
    return false;
}

bool is_offered(FourCharCode archive) { return get_archive_handler(archive) && has_record_form(archive); }

/// A declared archive's command carries a right in the users' list under the archive's title, unless the dictionary
/// names it already.
void name_command_right(const ArchiveCommand& command) {
    const ArchiveDecl* declaration = find_archive_decl(command.archive);
    ListRef& actions = data_dictionary().actions;
    if (!declaration || declaration->title.empty() || actions.block.empty() ||
        TXListFind(actions.block, command.command).succeeded())
        return;
    // The dictionary's list has no room to spare: it is made again with the command at its end.
    std::vector<ListItem> items;
    const int count = TXListRefCount(actions).value();
    for (int number = 1; number <= count; ++number) {
        ListItem item;
        if (TXListRefGetId(actions, number, item.id).failed() || TXListRefGetText(actions, number, item.text).failed())
            return;
        items.push_back(std::move(item));
    }
    items.push_back({command.command, std::string(declaration->title)});
    ByteVector block;
    // A list that cannot be made again keeps the rights it has; the command still runs.
    if (build_item_list(block, items).succeeded())
        actions.block = std::move(block);
}

} // namespace

std::vector<ArchiveCommand> archive_commands() {
    std::vector<ArchiveCommand> commands;
    // The archives' commands come before the tables', and so do their rights in the users' list.
    for (const ArchiveDecl& declaration : declared_archives())
        if (declaration.command != FourCharCode::None && !find_table_settings(declaration.archive))
            commands.push_back(command_of(declaration));
    for (const TableSettings& table : table_settings())
        if (table.command != FourCharCode::None)
            commands.push_back(command_of(table));
    return commands;
}

std::optional<ArchiveCommand> find_archive_command(FourCharCode command) {
    for (const ArchiveCommand& found : archive_commands())
        if (found.command == command)
            return found;
    return std::nullopt;
}

ErrorCode check_command_configuration(FourCharCode archive) {
    if (archive == "DBPN"_cc)
        return check_required_accounts() ? ok : msg::journal_codes_missing;
    if (archive == "DBDF"_cc)
        return check_document_accounts() ? ok : msg::document_codes_missing;
    return ok;
}

int open_archive_command(const ArchiveCommand& command) {
    if (!configuration_allows(command))
        return 0;
    return open_archive_list_window(command.list_member, command.list_layout, command.record_member);
}

int open_table_list_window(FourCharCode table) {
    const TableSettings* settings = find_table_settings(table);
    if (!settings)
        return 0;
    const ArchiveCommand command = command_of(*settings);
    return open_archive_list_window(command.list_member, command.list_layout, command.record_member);
}

int open_tbxf_window() {
    ArchiveDesc* fixed_codes = find_archive_desc("TBXF"_cc);
    return fixed_codes ? open_archive_window(*fixed_codes) : 0;
}

int open_users_window() {
    if (const int refused = run_user_login(UserLoginMode::Administrator); refused != 0)
        return refused;
    return open_table_list_window("TBPU"_cc);
}

void register_archive_commands(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    for (const ArchiveCommand& command : archive_commands()) {
        if (!is_offered(command.archive))
            continue;
        name_command_right(command);
        if (!is_command_registered(command.command))
            register_command(command.command, [command](FourCharCode) { (void)open_archive_command(command); });
    }
    if (is_offered("TBXF"_cc) && !is_command_registered("TCOF"_cc))
        register_command("TCOF"_cc, [](FourCharCode) { (void)open_tbxf_window(); });
    if (is_offered("TBPU"_cc) && !is_command_registered("PRIV"_cc))
        register_command("PRIV"_cc, [](FourCharCode) { (void)open_users_window(); });
}
