#include "framework/runtime/program_state.h"

#include <utility>

namespace {

ProgramState*& installed() {
    static ProgramState* state = nullptr;
    return state;
}

} // namespace

ProgramState& program_state() {
    if (ProgramState* state = installed())
        return *state;
    static ProgramState* const of_the_process = new ProgramState;
    return *of_the_process;
}

UseProgramState::UseProgramState(ProgramState& state) : before_(std::exchange(installed(), &state)) {}

UseProgramState::~UseProgramState() { installed() = before_; }
