// `write text file PATH LINE...`: a file as another program writes it, in UTF-8, its lines ended by LF and the last one
// by nothing, a "|" standing for each TAB. `expect records ARCHIVE COUNT`: the records that the archive holds. `correct
// log NAME FILE [OLD NEW]...`: the user corrects the ".err" log of the input NAME (without its extension), replacing
// each OLD by its NEW, and saves it as FILE; the log itself is removed. `expect no log NAME`: the input NAME left no
// ".err" or ".msg" log.
#include "database/database.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <algorithm>
#include <filesystem>

namespace {

const Verb write_text_file("write text file", "PATH [LINE...]", [](Workstation&, const Words& words) {
    std::string content;
    for (std::size_t n = 1; n < words.size(); ++n) {
        std::string line = words[n];
        std::ranges::replace(line, '|', '\t');
        content += (n == 1 ? "" : "\n") + line;
    }
    write_file(words[0], content);
});

const Verb expect_records("expect records", "ARCHIVE COUNT", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    int count = 0;
    driver.call([&] { count = db::count(code_from_text(words[0])).value(); });
    expect_equal(driver, "the records of " + words[0], std::to_string(count), words[1]);
});

/// The logs in the current folder of an input named `name`: the time and the date, then the name.
std::vector<std::filesystem::path> logs_of(std::string_view name, std::string_view suffix) {
    std::vector<std::filesystem::path> found;
    const std::string ending = std::string(name) + std::string(suffix);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (const std::string file = entry.path().filename().string();
            file.size() == ending.size() + 12 && file.ends_with(ending))
            found.push_back(entry.path());
    return found;
}

const Verb correct_log("correct log", "NAME FILE [OLD NEW]...", [](Workstation& station, const Words& words) {
    Driver& driver = station.driver();
    const std::vector<std::filesystem::path> logs = logs_of(words[0], ".err");
    if (logs.size() != 1)
        return driver.fail("there are " + std::to_string(logs.size()) + " error logs of " + words[0]);
    std::string text = read_file(logs[0]);
    for (std::size_t n = 2; n + 1 < words.size(); n += 2) {
        const std::size_t at = text.find(words[n]);
        if (at == std::string::npos)
            return driver.fail("the log of " + words[0] + " lacks \"" + words[n] + "\"; it reads:\n" + text);
        text.replace(at, words[n].size(), words[n + 1]);
    }
    std::filesystem::remove(logs[0]);
    write_file(words[1], text);
});

const Verb expect_no_log("expect no log", "NAME", [](Workstation& station, const Words& words) {
    for (const std::string_view suffix : {".err", ".msg"})
        if (const std::vector<std::filesystem::path> logs = logs_of(words[0], suffix); !logs.empty())
            station.driver().fail("a log is left: " + logs[0].string());
});

} // namespace
