#include "app/shell/commands.h"

#include "app/shell/rights.h"
#include "framework/runtime/error_report.h"

#include <map>

namespace {

struct Command {
    CommandProc procedure;
    CommandCheck check = CommandCheck::Right;
};

std::map<FourCharCode, Command>& commands() {
    static std::map<FourCharCode, Command> registered;
    return registered;
}

} // namespace

void register_command(FourCharCode code, CommandProc procedure, CommandCheck check) {
    if (!commands().try_emplace(code, Command{std::move(procedure), check}).second)
        report_fatal("the command " + code_to_text(code) + " is registered twice");
}

bool is_command_registered(FourCharCode code) { return commands().contains(code); }

void clear_commands() { commands().clear(); }

void run_command(FourCharCode code) {
    const auto found = commands().find(code);
    if (found == commands().end())
        return;
    // Copied, since a command may register or forget others while it runs.
    const Command command = found->second;
    if (command.check == CommandCheck::Right && require_command_right(code, Right::Run) == 0)
        return;
    command.procedure(code);
}
