#include "app/shell/shell_state.h"

ShellState& shell_state() {
    static ShellState state;
    return state;
}
