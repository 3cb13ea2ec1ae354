#include "app/shell/shell_commands.h"

#include "app/shell/commands.h"
#include "app/shell/database_opening.h"
#include "app/shell/rights.h"
#include "app/shell/session.h"
#include "app/shell/startup_window.h"
#include "app/shell/user_login.h"
#include "app/shell/wizard_window.h"
#include "framework/runtime/program_registry.h"
#include "framework/ui/members/members.h"
#include "framework/ui/shell/shell.h"
#include "framework/ui/windows/window_events.h"
#include "framework/ui/windows/windows.h"

namespace {

void send_to_active_window(WindowEvent event) {
    if (const WindowId window = WMGetActiveWindow(); window != WindowId::None)
        (void)WMCallWindow(window, event);
}

void register_editing(FourCharCode code, WindowEvent event) {
    register_command(
        code, [event](FourCharCode) { send_to_active_window(event); }, CommandCheck::None);
}

} // namespace

void register_shell_commands(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    using enum CommandCheck;
    register_command(
        "APRI"_cc,
        [](FourCharCode) {
            if (is_database_open())
                (void)close_database_with_windows();
            else
                open_database();
        },
        None);
    register_command(
        "CHTU"_cc, [](FourCharCode) { (void)SHMemberSendToChildren(main_member, MemberMessage::Close); }, None);
    register_command(
        "CAMB"_cc, [](FourCharCode) { switch_fiscal_year(); }, None);
    register_command(
        "QUIT"_cc, [](FourCharCode) { SHRequestQuit(0); }, None);
    register_command(
        "INFO"_cc, [](FourCharCode) { show_splash_window(SplashMode::Information); }, None);
    register_command("SWPU"_cc, [](FourCharCode) { (void)toggle_user_names(); });
    register_command("CHPW"_cc, [](FourCharCode) { (void)change_password(); });
    // With no database open nobody is logged in, and the wizard is how a first database is made; once a user is in,
    // making another database and moving the workstation to it is a right of its own.
    register_command(
        "NUAR"_cc,
        [](FourCharCode code) {
            if (!is_database_open() || require_command_right(code, Right::Run) != 0)
                open_setup_wizard();
        },
        None);
    // Only the administrator adds a company; the menu offers it while a database is open.
    register_command("AGAZ"_cc, [](FourCharCode) {
        if (is_database_open() && run_user_login(UserLoginMode::Administrator) == 0)
            open_setup_wizard(WizardMode::AddCompany);
    });

    register_editing("UNDO"_cc, WindowEvent::Undo);
    register_editing("CUT_"_cc, WindowEvent::Cut);
    register_editing("COPY"_cc, WindowEvent::Copy);
    register_editing("PAST"_cc, WindowEvent::Paste);
    register_editing("CANC"_cc, WindowEvent::Clear);
    register_editing("DUPL"_cc, WindowEvent::Duplicate);
}
