#include "app/program.h"
#include "framework/runtime/program_registry.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments == std::vector<std::string>{"--version"}) {
        std::puts("Moxal " MOXAL_VERSION);
        return 0;
    }
    // Filled by the subsystems as the program starts, and frozen before the login.
    ProgramRegistry registry;
    const UseProgramRegistry program(registry);
    return SHWinMain(moxal_main_proc, arguments);
}
