#include "app/procedures.h"
#include "app/shell/field_checks.h"
#include "app/shell/session_area.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/graphics/toolbox.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/shell.h"
#include "framework/ui/windows/windows.h"
#include "resources/resources.h"

#include <cstdio>

namespace {

constexpr int first_menu_number = 100;

void run_command(FourCharCode command) {
    if (command == "QUIT"_cc)
        SHRequestQuit(0);
}

ErrorCode initialise(ShellGlobals& shell) {
    register_program_resources();
    WMInitWindowList();
    GXInitToolbox(ToolboxParts::All);
    WMInitItemKinds();
    // The shell's form procedure and lookups replace these once it is there.
    FMInit();
    register_field_checks({.account_entry = [] { return account_code_entry(session()); },
                           .company_rules = [] { return company_rules(); }});
    TRY(SHTimersStart());
    SHRegistryInit(program_procedures());
    TRY(SHLoadMembers(program_members));
    SHMemberSend(root_member, MemberMessage::Start);

    shell.menu_bar = MNNewMenuBar(first_menu_number);
    TRY(MNInsertMenu(*shell.menu_bar, "&Archivio", run_command, "ARCH"_cc));
    MNAppendItems(*shell.menu_bar, "ARCH"_cc, {{"QUIT"_cc, "&Esci/Q"}});
    SHRebuildAccelerators();
    MNInstallMenuBar(*shell.menu_bar);
    return ok;
}

int app_main_proc(MainSelector selector, ShellGlobals& shell) {
    switch (selector) {
        case MainSelector::Name: shell.application_name = "moxal"; break;
        case MainSelector::Initialise: return initialise(shell).succeeded();
        case MainSelector::MenuCommand: MNDoMenuCommand(*shell.menu_bar, shell.menu_command); break;
        case MainSelector::Quit:
            SHTimersStop();
            GXExitToolbox(ToolboxParts::All);
            break;
        default: break;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments == std::vector<std::string>{"--version"}) {
        std::puts("Moxal " MOXAL_VERSION);
        return 0;
    }
    return SHWinMain(app_main_proc, arguments);
}
