// The commands of the menus: each subsystem registers those it carries out, and only those are offered.
#pragma once

#include "framework/runtime/four_char_code.h"

#include <functional>

/// Whether the user's rights table is asked for the run bit before the command runs.
enum class CommandCheck { None, Right };

using CommandProc = std::function<void(FourCharCode command)>;

/// A code registered twice is fatal.
void register_command(FourCharCode code, CommandProc procedure, CommandCheck check = CommandCheck::Right);
bool is_command_registered(FourCharCode code);

/// Asks the right when the command wants it, then runs it. A code nobody registered does nothing.
void run_command(FourCharCode code);
