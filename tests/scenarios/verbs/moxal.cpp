// `start moxal [ARGUMENT...]`: the real program, on the data folder of the scenario; `start preset`: the same, through
// the guided set-up's proposals to the preset books; and what it leaves on disk.
#include "app/archives/business_tables.h"
#include "app/program.h"
#include "tests/driver/scenario.h"
#include "tests/scenarios/verbs/server_books.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

/// In a run on PostgreSQL the first program makes its books on the server, and books named by their file are there.
const Verb start("start moxal", "[ARGUMENT...]", [](Workstation& station, const Words& words) {
    const bool on_server = words.empty() && makes_books_on_server(station);
    std::vector<std::string> arguments;
    for (const std::string& word : words)
        arguments.push_back(server_books_at(station, word).value_or(word));
    station.start(moxal_main_proc, std::move(arguments));
    if (on_server)
        list_server_books(station);
});

/// The guided set-up taken as it proposes: the archive DATI-MOXAL, both modules, the preset template and this year,
/// then the status window in front, as a user finds the new books.
const Verb start_preset("start preset", "", [](Workstation& station, const Words&) {
    const std::vector<Words> steps = [] {
        std::vector<Words> lines{{"start", "moxal"}};
        lines.insert(lines.end(), 7, Words{"press", "Avanti >>"});
        lines.push_back({"press", "Conferma"});
        lines.push_back({"activate", "Azienda"});
        return lines;
    }();
    for (const Words& line : steps)
        bind_verb(line)(station);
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

/// The fixed codes of the open company name the accounts that entries and fiscal documents need.
const Verb expect_accounts("expect accounts complete", "", [](Workstation& station, const Words&) {
    Driver& driver = station.driver();
    bool entries = false;
    bool documents = false;
    driver.call([&] {
        entries = check_required_accounts();
        documents = check_document_accounts();
    });
    if (!entries || !documents)
        driver.fail(std::string("the fixed codes lack accounts for ") + (entries ? "fiscal documents" : "entries"));
});

} // namespace
