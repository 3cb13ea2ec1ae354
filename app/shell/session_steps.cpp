/*
 * Keeps a list of procedures for each session step in the program registry; registering appends to
 * a list, and running calls its procedures in that order until one fails.
 */
#include "app/shell/session_steps.h"

#include "framework/runtime/program_registry.h"

#include <map>
#include <vector>

namespace {

using SessionSteps = std::map<SessionStep, std::vector<SessionStepProc>>;

SessionSteps& steps() { return program_registry().part<SessionSteps>(); }

} // namespace

void register_session_step(SessionStep step, SessionStepProc procedure) {
    program_registry().to_fill<SessionSteps>("a session step")[step].push_back(std::move(procedure));
}

ErrorCode run_session_step(SessionStep step) {
    const auto found = steps().find(step);
    // A step without procedures counts as done, so callers need not check for it.
    if (found == steps().end())
        return ok;
    // Copied, since a step may register others.
    const std::vector<SessionStepProc> procedures = found->second;
    for (const SessionStepProc& procedure : procedures)
        TRY(procedure());
    return ok;
}
