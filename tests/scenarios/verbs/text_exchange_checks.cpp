// What the scenarios of the text import and export check on disk. `take file PATTERN NAME`: the one file of the shared
// folder whose name matches the pattern (a log named after the hour of its run), renamed. `replace in file PATH OLD
// NEW`: a correction made by hand, every occurrence. `expect no file PATTERN`: nothing of that name is left.
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <fnmatch.h>

#include <filesystem>
#include <stdexcept>

namespace {

std::vector<std::filesystem::path> matching_files(const std::string& pattern) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file() && fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0)
            found.push_back(entry.path());
    return found;
}

const Verb take_file("take file", "PATTERN NAME", [](Workstation& station, const Words& words) {
    const std::vector<std::filesystem::path> found = matching_files(words[0]);
    if (found.size() != 1)
        station.driver().fail(std::to_string(found.size()) + " files match " + words[0]);
    std::filesystem::rename(found.front(), words[1]);
});

const Verb replace_in_file("replace in file", "PATH OLD NEW", [](Workstation& station, const Words& words) {
    std::string content = read_file(words[0]);
    std::size_t replaced = 0;
    for (std::size_t at = content.find(words[1]); at != std::string::npos;
         at = content.find(words[1], at + words[2].size())) {
        content.replace(at, words[1].size(), words[2]);
        ++replaced;
    }
    if (replaced == 0)
        station.driver().fail(words[0] + " does not hold \"" + words[1] + "\"");
    write_file(words[0], content);
});

const Verb expect_no_file("expect no file", "PATTERN", [](Workstation& station, const Words& words) {
    if (const std::vector<std::filesystem::path> found = matching_files(words[0]); !found.empty())
        station.driver().fail(found.front().string() + " is there");
});

} // namespace
