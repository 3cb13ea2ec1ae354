// `run moxal-db ARGUMENT...`: the program's own tool, as an administrator runs it beside the program, from the folder
// that the workstations share. In a run on PostgreSQL, books named by their file are databases of the server.
#include "tests/driver/scenario.h"
#include "tests/scenarios/verbs/server_books.h"
#include "tests/support/sandbox.h"

namespace {

const Verb run_tool("run moxal-db", "ARGUMENT...", [](Workstation& station, const Words& words) {
    std::vector<std::string> arguments{build_path("moxal-db").string()};
    // create makes the books that its first argument names, copy those of its second.
    const std::size_t made = words[0] == "create" ? 1 : words[0] == "copy" ? 2 : 0;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        arguments.push_back(
            (index == made && made != 0 ? new_server_books_at(station, word) : server_books_at(station, word))
                .value_or(word));
    }
    const ProgramResult result = run_program(arguments);
    if (result.exit_code != 0)
        throw std::runtime_error("moxal-db ended with " + std::to_string(result.exit_code) + ": " + result.errors);
});

} // namespace
