/*
 * Carries raises as a C++ exception, steered by a chain of open traps that each thread keeps for
 * itself. A raise first searches the chain for a trap that will take it, and only then throws. The
 * nearest run_catching receives the exception, and ERTry decides by its reason whether to keep it,
 * run the block again or throw it on outwards.
 */
#include "framework/runtime/traps.h"

#include "framework/runtime/error_report.h"

#include <cstdlib>

namespace {

/// The project's only exception. It does not derive from std::exception, so that nothing catches it by accident.
struct Unwind {
    enum class Reason { Raise, Fatal, Retry };

    Reason reason;
    Raise raise;
};

class Trap;
thread_local Trap* innermost = nullptr;

class Trap {
public:
    explicit Trap(std::int32_t trap_tag) : tag(trap_tag) { innermost = this; }
    ~Trap() { innermost = outer; }
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

    // Member initialisers run before the constructor body, so this still reads the enclosing trap;
    // the destructor puts that one back.
    Trap* const outer = innermost;
    const std::int32_t tag;
    int attempt = 1;
    bool stops_fatal = false;
    bool cleaning_up = false;
    std::optional<Raise> raise;
};

std::optional<Unwind> run_catching(const std::function<void()>& block) {
    try {
        if (block)
            block();
        return std::nullopt;
    } catch (const Unwind& unwind) {
        return unwind;
    }
}

[[noreturn]] void start_unwinding(Unwind::Reason reason, Raise raise) {
    // A trap that is cleaning up catches nothing more, and a fatal raise lands only in an outermost trap.
    const Trap* trap = innermost;
    while (trap && (trap->cleaning_up || (reason == Unwind::Reason::Fatal && !trap->stops_fatal)))
        trap = trap->outer;
    // Decided before throwing: an Unwind that nothing catches would end in std::terminate, without
    // the raise's code.
    if (!trap)
        std::exit(raise.code.value());
    throw Unwind{reason, raise};
}

Raise current_raise() { return innermost ? innermost->raise.value_or(Raise()) : Raise(); }

} // namespace

std::optional<Raise> ERTry(std::int32_t tag, const std::function<void()>& block,
                           const std::function<void()>& clean_up) {
    // One trap serves all attempts, so the count survives a retry while the flags below are reset.
    for (Trap trap(tag);; ++trap.attempt) {
        trap.cleaning_up = false;
        trap.raise.reset();
        if (const auto unwind = run_catching(block)) {
            if (unwind->reason == Unwind::Reason::Fatal)
                throw *unwind;
            // A retry from the block goes straight to the next attempt, without the clean-up.
            if (unwind->reason == Unwind::Reason::Retry)
                continue;
            // Stored before the clean-up runs, which reads it through ERTryFailed and ERThrownCode
            // and passes it on with ERRethrow.
            trap.raise = unwind->raise;
        }

        trap.cleaning_up = true;
        const auto unwind = run_catching(clean_up);
        if (!unwind)
            return trap.raise;
        // A raise out of the clean-up was meant for an outer trap and replaces the block's own.
        if (unwind->reason != Unwind::Reason::Retry)
            throw *unwind;
    }
}

std::optional<Raise> ERTryOutermost(const std::function<void()>& block) {
    Trap trap(0);
    trap.stops_fatal = true;
    const auto unwind = run_catching(block);
    return unwind ? std::optional(unwind->raise) : std::nullopt;
}

void ERThrow(ErrorCode code, std::int32_t value) { start_unwinding(Unwind::Reason::Raise, {code, value}); }

void ERThrowFatal(ErrorCode code, std::int32_t value) { start_unwinding(Unwind::Reason::Fatal, {code, value}); }

void ERRethrow() { start_unwinding(Unwind::Reason::Raise, current_raise()); }

void ERRetry() {
    if (!innermost || innermost->stops_fatal)
        ERThrowFatal(ER_REALITY_CHECK);
    // Thrown without a search, since the innermost trap takes a retry even while it is cleaning
    // up.
    throw Unwind{Unwind::Reason::Retry, {}};
}

bool ERTryFailed() { return innermost && innermost->raise; }
ErrorCode ERThrownCode() { return current_raise().code; }
std::int32_t ERThrownValue() { return current_raise().value; }
std::int32_t ERTryTag() { return innermost ? innermost->tag : 0; }
int ERTryAttempt() { return innermost ? innermost->attempt : 0; }
