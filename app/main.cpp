#include "app/program.h"

#include <cstdio>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments == std::vector<std::string>{"--version"}) {
        std::puts("Moxal " MOXAL_VERSION);
        return 0;
    }
    return SHWinMain(moxal_main_proc, arguments);
}
