/*
 * Gives access to the ShellState kept inside the program state.
 */
#include "app/shell/shell_state.h"

#include "framework/runtime/program_state.h"

ShellState& shell_state() { return program_state().part<ShellState>(); }
