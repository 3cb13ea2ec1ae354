#include "app/shell/session_steps.h"

#include <map>
#include <vector>

namespace {

std::map<SessionStep, std::vector<SessionStepProc>>& steps() {
    static std::map<SessionStep, std::vector<SessionStepProc>> registered;
    return registered;
}

} // namespace

void register_session_step(SessionStep step, SessionStepProc procedure) {
    steps()[step].push_back(std::move(procedure));
}

ErrorCode run_session_step(SessionStep step) {
    const auto found = steps().find(step);
    if (found == steps().end())
        return ok;
    // Copied, since a step may register others.
    const std::vector<SessionStepProc> procedures = found->second;
    for (const SessionStepProc& procedure : procedures)
        TRY(procedure());
    return ok;
}

void clear_session_steps() { steps().clear(); }
