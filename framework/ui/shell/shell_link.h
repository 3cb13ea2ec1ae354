// Between the shell and its event loop. Only for their sources.
#pragma once

#include "framework/ui/shell/shell.h"

namespace shell_link {

struct Hooks {
    ShellHook pre_dispatch;
    ShellHook menu_idle;
    ShellHook dialog_idle;
};

Hooks& hooks();
/// Sends nothing once the application has agreed to quit.
void send_selector(MainSelector selector);
void reset_event_loop();

} // namespace shell_link
