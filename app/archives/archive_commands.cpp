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
#include "framework/runtime/resources/item_list.h"
#include "framework/ui/forms/form_view.h"
#include "resources/tables/tables.h"

#include <algorithm>

namespace {

// One row for each command: open_dbcf_list, open_dbba_list ... open_tbmf_list are these rows.
const ArchiveCommand commands[] = {
    {"DBCF"_cc, "DBCF"_cc, 3, 2500, 128},   {"DBBA"_cc, "DBBA"_cc, 4, 4510, 129},
    {"DBBZ"_cc, "DBBZ"_cc, 6, 4515, 131},   {"DBAG"_cc, "DBAG"_cc, 7, 4580, 135},
    {"DBPR"_cc, "DBPR"_cc, 8, 4600, 136},   {"DBSN"_cc, "DBSN"_cc, 9, 4610, 137},
    {"DBCS"_cc, "DBCS"_cc, 10, 4590, 132},  {"DBLI"_cc, "DBLI"_cc, 11, 4570, 133},
    {"DBEF"_cc, "DBEF"_cc, 12, 4540, 134},  {"DBOF"_cc, "DBOF"_cc, 253, 5550, 254},
    {"DBOR"_cc, "DBOR"_cc, 22, 5560, 149},  {"DBAQ"_cc, "DBAQ"_cc, 23, 5595, 150},
    {"DBPA"_cc, "DBPA"_cc, 5, 2540, 130},   {"DBFD"_cc, "DBFD"_cc, 201, 2570, 202},
    {"DBIL"_cc, "DBIL"_cc, 261, 3000, 262}, {"DBPP"_cc, "DBPP"_cc, 266, 3010, 267},
    {"DBSK"_cc, "DBSK"_cc, 14, 2510, 139},  {"DBMG"_cc, "DBMG"_cc, 17, 4500, 142},
    {"DBPN"_cc, "DBPN"_cc, 13, 2520, 138},  {"DBCE"_cc, "DBCE"_cc, 15, 2650, 140},
    {"DBMV"_cc, "DBMV"_cc, 16, 4520, 141},  {"DBDF"_cc, "DBDF"_cc, 20, 4560, 147},
    {"DBIN"_cc, "DBIN"_cc, 21, 4550, 148},  {"TBTC"_cc, "TBTC"_cc, 257, 4028, 258},
    {"TUTE"_cc, "TBUT"_cc, 26, 2001, 154},  {"TALI"_cc, "TBAI"_cc, 27, 2002, 155},
    {"TPAG"_cc, "TBPG"_cc, 28, 2006, 156},  {"TGRC"_cc, "TBRG"_cc, 29, 4014, 157},
    {"TREG"_cc, "TBRV"_cc, 30, 2003, 158},  {"TCAC"_cc, "TBCC"_cc, 31, 2005, 159},
    {"TRAG"_cc, "TBCO"_cc, 32, 2008, 160},  {"TGCE"_cc, "TBXE"_cc, 33, 4015, 161},
    {"TCCE"_cc, "TBCB"_cc, 34, 2009, 162},  {"TCAM"_cc, "TBCM"_cc, 35, 4003, 165},
    {"TCAT"_cc, "TBCT"_cc, 36, 4004, 166},  {"TTIP"_cc, "TBTP"_cc, 37, 4016, 167},
    {"TDEP"_cc, "TBDE"_cc, 39, 4005, 169},  {"TZON"_cc, "TBZO"_cc, 41, 4007, 171},
    {"TVET"_cc, "TBVE"_cc, 42, 4012, 172},  {"TSCO"_cc, "TBSC"_cc, 43, 4009, 173},
    {"TVAL"_cc, "TBVA"_cc, 44, 4013, 174},  {"TTPD"_cc, "TBTD"_cc, 45, 4019, 175},
    {"TMFI"_cc, "TBMF"_cc, 223, 4021, 224},
};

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

std::span<const ArchiveCommand> archive_commands() { return commands; }

const ArchiveCommand* find_archive_command(FourCharCode command) {
    const auto found = std::ranges::find(commands, command, &ArchiveCommand::command);
    return found == std::end(commands) ? nullptr : &*found;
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

int open_tbxf_window() {
    ArchiveDesc* fixed_codes = find_archive_desc("TBXF"_cc);
    return fixed_codes ? open_archive_window(*fixed_codes) : 0;
}

int open_users_window() {
    if (const int refused = run_user_login(UserLoginMode::Administrator); refused != 0)
        return refused;
    const ArchiveCommand users{"PRIV"_cc, "TBPU"_cc, 53, 2303, 182};
    return open_archive_list_window(users.list_member, users.list_layout, users.record_member);
}

void register_archive_commands() {
    for (const ArchiveCommand& command : commands) {
        if (!is_offered(command.archive))
            continue;
        name_command_right(command);
        if (!is_command_registered(command.command))
            register_command(command.command, [&command](FourCharCode) { (void)open_archive_command(command); });
    }
    if (is_offered("TBXF"_cc) && !is_command_registered("TCOF"_cc))
        register_command("TCOF"_cc, [](FourCharCode) { (void)open_tbxf_window(); });
    if (is_offered("TBPU"_cc) && !is_command_registered("PRIV"_cc))
        register_command("PRIV"_cc, [](FourCharCode) { (void)open_users_window(); });
}
