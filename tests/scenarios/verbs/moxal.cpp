// `start moxal [ARGUMENT...]`: the real program, on the data folder of the scenario; `start preset`: the same, through
// the guided set-up's proposals and the firm's name to the preset books; and what it leaves on disk.
#include "app/archives/business_tables.h"
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "database/location.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/program_state.h"
#include "tests/driver/preset_wizard.h"
#include "tests/driver/scenario.h"
#include "tests/scenarios/verbs/server_books.h"
#include "tests/support/prepared_files.h"
#include "tests/support/sandbox.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// The program's folders, by the variables that name them: its data folder, its preferences and its logs.
constexpr const char* program_folders[] = {"MOXAL_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};

bool holds_files(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            return true;
    return false;
}

/// What a database keeps beside its file while a program has it open, such as the list of the workstations on it, is
/// no part of the books.
void remove_side_files(const fs::path& folder) {
    std::vector<fs::path> side_files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() &&
            entry.path().filename().string().find(std::string(db::database_extension) + '-') != std::string::npos)
            side_files.push_back(entry.path());
    for (const fs::path& file : side_files)
        fs::remove(file);
}

/// The set-up, in a process and folders of its own at the scenario's moment, then the books closed, so that the
/// program's folders hold them whole: what they hold goes under `folder`, each in the one of its variable.
void set_up_preset_books(const fs::path& folder) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("the preset books cannot be made: no process");
    if (child == 0) {
        int status = EXIT_SUCCESS;
        try {
            // As a new process: nothing registered, nothing held.
            ProgramRegistry registry;
            const UseProgramRegistry registry_in_use(registry);
            ProgramState state;
            const UseProgramState state_in_use(state);
            const Sandbox sandbox;
            Driver driver(moxal_main_proc);
            take_preset_wizard(driver);
            driver.call([] { (void)close_database(); });
            driver.check_for_surprises();
            for (const char* variable : program_folders)
                copy_prepared(std::getenv(variable), folder / variable);
            remove_side_files(folder);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "the preset books: %s\n", failure.what());
            status = EXIT_FAILURE;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_SUCCESS)
        throw std::runtime_error("the preset books could not be made");
}

/// The first start of a run on SQLite, on folders that hold nothing yet, starts from the files of a set-up that this
/// build made once at the same moment: they are what the set-up would leave there.
bool starts_from_prepared_books(const Workstation& station) {
    return station.makes_database() && db::Location::parse(station.database()).kind == db::Location::Kind::File &&
           !holds_files(station.shared_folder()) && standing_clock();
}

fs::path prepared_preset_books() { return prepared_folder("preset", *standing_clock(), set_up_preset_books); }

void copy_preset_books() {
    const fs::path books = prepared_preset_books();
    for (const char* variable : program_folders)
        copy_prepared(books / variable, std::getenv(variable));
}

/// Each file under the folder, by its path from it, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
    return files;
}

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

/// The guided set-up taken as it proposes, with the firm's name, then the status window in front, as a user finds the
/// new books.
/// Repeated after `restart`, it opens the books that the first start made.
const Verb start_preset("start preset", "", [](Workstation& station, const Words&) {
    if (station.is_restart()) {
        bind_verb({"start", "moxal"})(station);
        return bind_verb({"activate", "Azienda"})(station);
    }
    const bool prepared = starts_from_prepared_books(station);
    if (prepared)
        copy_preset_books();
    bind_verb({"start", "moxal"})(station);
    if (!prepared)
        for (const Words& line : preset_wizard_steps())
            bind_verb(line)(station);
    bind_verb({"activate", "Azienda"})(station);
});

/// The preset books that `start preset` copies hold what a set-up made now, at the same moment, leaves: the same files
/// with the same bytes. Before the first start, which a set-up of the workstation's own would change.
const Verb expect_preset_books("expect preset books as set up anew", "", [](Workstation& station, const Words&) {
    const std::map<std::string, std::string> prepared = files_under(prepared_preset_books());
    const fs::path fresh = fs::path(station.shared_folder()) / "set-up-anew";
    fs::create_directory(fresh);
    set_up_preset_books(fresh);
    const std::map<std::string, std::string> made = files_under(fresh);
    fs::remove_all(fresh);
    if (!prepared.contains("MOXAL_HOME/DATI-MOXAL.moxl"))
        throw std::runtime_error("the preset books have no database");
    for (const auto& [path, bytes] : made)
        if (!prepared.contains(path) || prepared.at(path) != bytes)
            throw std::runtime_error(path + " differs from the prepared one");
    if (made.size() != prepared.size())
        throw std::runtime_error("the prepared books have other files than a set-up made now");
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
