#include "framework/runtime/program_registry.h"

#include "framework/runtime/error_report.h"

#include <string>
#include <utility>

namespace {

ProgramRegistry*& installed() {
    static ProgramRegistry* registry = nullptr;
    return registry;
}

} // namespace

void ProgramRegistry::refuse_after_freezing(std::string_view what) {
    report_fatal(std::string(what) + " is registered after the program's registry was frozen");
}

ProgramRegistry& program_registry() {
    if (ProgramRegistry* registry = installed())
        return *registry;
    static ProgramRegistry of_the_process;
    return of_the_process;
}

UseProgramRegistry::UseProgramRegistry(ProgramRegistry& registry) : before_(std::exchange(installed(), &registry)) {}

UseProgramRegistry::~UseProgramRegistry() { installed() = before_; }
