// What the program's subsystems register at start (commands, archive handlers, session steps, tables, lookups): one
// object, built before anyone logs in and frozen from then on, so that what a window finds was settled at start and a
// test that builds its own registry never sees another test's registrations.
#pragma once

#include "framework/runtime/typed_parts.h"

#include <string_view>
#include <utility>

class ProgramRegistry {
public:
    ProgramRegistry() = default;
    ProgramRegistry(const ProgramRegistry&) = delete;
    ProgramRegistry& operator=(const ProgramRegistry&) = delete;

    /// The part that one kind of registration fills, empty at first. Filling a frozen registry is fatal: `what` names
    /// the registration in the report.
    template <class Part>
    Part& to_fill(std::string_view what) {
        if (frozen_)
            refuse_after_freezing(what);
        return part<Part>();
    }

    /// For reading: empty while nothing of its kind has been registered.
    template <class Part>
    Part& part() {
        return parts_.part<Part>();
    }

    /// From now on a registration fails loudly.
    void freeze() { frozen_ = true; }
    bool is_frozen() const { return frozen_; }

    /// For a test that adds to a started program what the program does not register itself: the registry takes
    /// registrations while `registrations` runs, and is frozen again after, if it was.
    template <class Registrations>
    void amend(Registrations&& registrations) {
        const bool was_frozen = std::exchange(frozen_, false);
        registrations();
        frozen_ = was_frozen;
    }

private:
    [[noreturn]] static void refuse_after_freezing(std::string_view what);

    TypedParts parts_;
    bool frozen_ = false;
};

/// The registry of the running program: the one that a `UseProgramRegistry` installed last, or one of the process
/// while none is.
ProgramRegistry& program_registry();

/// Makes a registry the program's for as long as this lives, and puts back the one before.
class UseProgramRegistry {
public:
    explicit UseProgramRegistry(ProgramRegistry& registry);
    ~UseProgramRegistry();
    UseProgramRegistry(const UseProgramRegistry&) = delete;
    UseProgramRegistry& operator=(const UseProgramRegistry&) = delete;

private:
    ProgramRegistry* before_;
};
