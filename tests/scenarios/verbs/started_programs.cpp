// `write program PATH [LINE...]` writes a script that its owner may run, its lines ended by LF, in the place of a batch
// file that the program starts; `expect started PATH` checks that the last program the workstation started is that
// file, by its full path. The driver keeps the programs that the workstation starts without a shell, and runs none.

#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <span>

namespace {

const Verb write_program("write program", "PATH [LINE...]", [](Workstation&, const Words& words) {
    const std::filesystem::path path = words[0];
    std::string content;
    for (const std::string& line : std::span(words).subspan(1))
        content += line + "\n";
    write_file(path, content);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
});

const Verb expect_started("expect started", "PATH", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::vector<std::vector<std::string>>& started = driver.started_programs();
    expect_equal(driver, "the program last started", started.empty() ? std::string() : started.back().front(),
                 std::filesystem::absolute(words[0]).string());
});

} // namespace
