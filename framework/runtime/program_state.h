// What the running program holds for as long as it runs and no window, session or registration owns: the print under
// way, a request that waits for the idle time, the program's own connection to the database. One object, so that a
// test, which runs several programs in one process, gives each test its own and none finds what another left.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

class ProgramState {
public:
    ProgramState() = default;
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    /// The part of one kind, made on first use and kept until this object ends.
    template <class Part>
    Part& part() {
        std::shared_ptr<void>& slot = parts_[std::type_index(typeid(Part))];
        if (!slot)
            slot = std::make_shared<Part>();
        return *static_cast<Part*>(slot.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> parts_;
};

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
