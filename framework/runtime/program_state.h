// What the running program holds for as long as it runs and no window, session or registration owns: the print under
// way, a request that waits for the idle time, the program's own connection to the database. One object, so that a
// test, which runs several programs in one process, gives each test its own and none finds what another left.
#pragma once

#include "framework/runtime/typed_parts.h"

class ProgramState : public TypedParts {};

/// The state of the running program: the one that a `UseProgramState` installed last, or one of the process while
/// none is, which is never destroyed, since what it holds may need other parts of the process to the end.
ProgramState& program_state();

/// Makes a state the program's for as long as this lives, and puts back the one before.
class UseProgramState {
public:
    explicit UseProgramState(ProgramState& state);
    ~UseProgramState();
    UseProgramState(const UseProgramState&) = delete;
    UseProgramState& operator=(const UseProgramState&) = delete;

private:
    ProgramState* before_;
};
