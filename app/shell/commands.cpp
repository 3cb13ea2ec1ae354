/*
 * Keeps a map from command codes to procedures in the program registry, and runs an entry on
 * request once the rights check that the entry may ask for has let it through.
 */
#include "app/shell/commands.h"

#include "app/shell/rights.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/program_registry.h"

#include <map>

namespace {

struct Command {
    CommandProc procedure;
    CommandCheck check = CommandCheck::Right;
};

using Commands = std::map<FourCharCode, Command>;

Commands& commands() { return program_registry().part<Commands>(); }

} // namespace

void register_command(FourCharCode code, CommandProc procedure, CommandCheck check) {
    Commands& registered = program_registry().to_fill<Commands>("the command " + code_to_text(code));
    // try_emplace leaves the first registration untouched when the code is already a key; its
    // false result leads to the fatal report.
    if (!registered.try_emplace(code, Command{std::move(procedure), check}).second)
        report_fatal("the command " + code_to_text(code) + " is registered twice");
}

bool is_command_registered(FourCharCode code) { return commands().contains(code); }

void run_command(FourCharCode code) {
    const auto found = commands().find(code);
    if (found == commands().end())
        return;
    // Copied, since a command may register or forget others while it runs.
    const Command command = found->second;
    // Only a result of 0 refuses the command, and it does so silently.
    if (command.check == CommandCheck::Right && require_command_right(code, Right::Run) == 0)
        return;
    command.procedure(code);
}
