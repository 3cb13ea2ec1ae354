// `run moxal-db ARGUMENT...`: the program's own tool, as an administrator runs it beside the program, from the folder
// that the workstations share.
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

namespace {

const Verb run_tool("run moxal-db", "ARGUMENT...", [](Workstation&, const Words& words) {
    std::vector<std::string> arguments{build_path("moxal-db").string()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const ProgramResult result = run_program(arguments);
    if (result.exit_code != 0)
        throw std::runtime_error("moxal-db ended with " + std::to_string(result.exit_code) + ": " + result.errors);
});

} // namespace
