// `start moxal [ARGUMENT...]`: the real program, on the data folder of the scenario; and what it leaves on disk.
#include "app/program.h"
#include "tests/driver/scenario.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const Verb start("start moxal", "[ARGUMENT...]", [](Workstation& station, const Words& words) {
    station.start(moxal_main_proc, std::vector<std::string>(words.begin(), words.end()));
});

/// No file under the current folder holds the text, in any case: a secret that was typed stays in nobody's files.
const Verb expect_in_no_file("expect in no file", "TEXT", [](Workstation& station, const Words& words) {
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string wanted = lower(words.at(0));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content = lower({std::istreambuf_iterator<char>(file), {}});
        if (content.find(wanted) != std::string::npos)
            station.driver().fail(entry.path().string() + " holds \"" + words[0] + "\"");
    }
});

} // namespace
