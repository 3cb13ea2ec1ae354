// Runs scenario files. docs/architecture.md describes them.

#include "framework/runtime/windows_1252.h"
#include "tests/scenarios/runner/station_process.h"
#include "tests/support/postgres_server.h"
#include "tests/support/sandbox.h"
#include "tools/source/source.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

/// The verbs that act on the workstations' processes, and so belong to the runner.
const Words own_verbs = {"engines NAME...", "kill", "restart", "workstation NAME"};

struct Line {
    std::string place;
    Words words;

    const std::string& verb() const { return words.front(); }
};

struct Scenario {
    std::vector<Line> lines;
    std::vector<Step> steps; ///< one for each line; empty for the runner's own verbs
    Words engines = {"sqlite"};
};

template <class Work>
void at(const std::string& place, Work work) {
    try {
        work();
    } catch (const std::exception& failure) {
        throw std::runtime_error(place + ": " + failure.what());
    }
}

// Flattens the tree depth first: a node's line goes in before those of its children, so they run
// in the order they are written, whatever their nesting.
void add_lines(const std::vector<source::Node>& nodes, std::vector<Line>& lines) {
    for (const source::Node& node : nodes) {
        Line line{node.where.text(), {}};
        for (const source::Token& token : node.tokens)
            line.words.push_back(to_utf8(token.key.empty() ? token.value : token.key + '=' + token.value));
        lines.push_back(std::move(line));
        add_lines(node.children, lines);
    }
}

// Counts arguments too: "workstation B" is the runner's, but "kill B" is not and goes to bind_verb
// like any other line.
bool is_own_verb(const Line& line) {
    const std::size_t arguments = line.words.size() - 1;
    return ((line.verb() == "kill" || line.verb() == "restart") && arguments == 0) ||
           (line.verb() == "workstation" && arguments == 1) || (line.verb() == "engines" && arguments > 0);
}

/// Every line is checked before the first one runs.
Scenario read_scenario(const std::string& path) {
    Scenario scenario;
    add_lines(source::parse_file(path), scenario.lines);
    if (scenario.lines.empty())
        throw std::runtime_error(path + ": the scenario is empty");
    for (const Line& line : scenario.lines) {
        at(line.place, [&] { scenario.steps.push_back(is_own_verb(line) ? Step() : bind_verb(line.words)); });
        // A later engines line replaces an earlier one. The names are not checked here; Run's
        // constructor rejects an unknown one.
        if (line.verb() == "engines")
            scenario.engines.assign(line.words.begin() + 1, line.words.end());
    }
    return scenario;
}

// One pass through a scenario on one engine. It keeps only a reference to the scenario, which must
// outlive it.
class Run {
public:
    Run(const Scenario& scenario, const std::string& engine) : scenario_(scenario) {
        if (engine == "sqlite")
            database_ = sandbox_path("company.db");
        else if (engine == "postgresql")
            database_ = server_.emplace().add_database();
        else
            throw std::runtime_error("there is no engine " + engine);
    }

    void perform() {
        for (std::size_t index = 0; index < scenario_.lines.size(); ++index)
            at(scenario_.lines[index].place, [&] { perform_line(index); });
        // Stations whose process was killed and not started again are skipped. For the others
        // finish() brings out what a program has left unreported, so a scenario can still fail
        // after its last line.
        for (auto& [name, station] : stations_)
            if (station.process)
                at(scenario_.lines.back().place + ": at the end, on workstation " + name,
                   [&process = *station.process] { process.finish(); });
        check_server_used();
    }

private:
    // start_line outlives the process, so restart works after kill as well.
    struct Station {
        std::optional<StationProcess> process;
        std::optional<std::size_t> start_line;
    };

    // Forks the current workstation's process on first use, and again on the first use after kill
    // or restart has emptied it. The child gets the steps through the fork, so they must be
    // complete by then.
    StationProcess& process() {
        Station& station = stations_[current_];
        if (!station.process)
            station.process.emplace(StationSettings{current_, database_, sandbox_path(), server_ ? &*server_ : nullptr},
                                    scenario_.steps);
        return *station.process;
    }

    /// As a power cut would. The server notices the closed connections in its own time: the scenario goes on once it
    /// has ended the workstation's sessions, and with them its record locks and its turn to write.
    void kill(Station& station) {
        station.process.reset();
        if (!server_)
            return;
        // The child has set the same name as PGAPPNAME, which libpq passes on as application_name.
        // The name can hold no quote, as station_application_name drops such characters.
        const std::string sessions = "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" +
                                     station_application_name(current_) + "'";
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server_->run_sql(sessions, "postgres") != "0") {
            if (std::chrono::steady_clock::now() > patience)
                throw std::runtime_error("the server keeps the sessions of the killed workstation");
            // Each question starts a client of its own: asked a few times a second, the server is left to its work.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Ends a running program in the orderly way, unlike kill, then repeats the workstation's
    // latest start line in a new process. After kill only the second half applies.
    void restart(Station& station) {
        if (!station.start_line)
            throw std::runtime_error("no program has been started on this workstation");
        if (station.process) {
            station.process->quit();
            station.process->finish();
            station.process.reset();
        }
        process().run(*station.start_line, StepRole::RepeatedStart);
    }

    /// The program of a run on the server that left the server's database empty has kept its books in files.
    void check_server_used() {
        const auto starts_program = [](const Line& line) {
            return line.words.size() > 1 && line.verb() == "start" && line.words[1] == "moxal";
        };
        // to_regclass gives null instead of an error for a table that does not exist, so "t" means
        // there is no facts table.
        if (server_ && std::ranges::any_of(scenario_.lines, starts_program) &&
            server_->run_sql("SELECT to_regclass('facts') IS NULL") == "t")
            throw std::runtime_error(scenario_.lines.back().place +
                                     ": at the end, the program has stored nothing on the PostgreSQL server");
    }

    // An engines line matches no branch here: read_scenario has already used it.
    void perform_line(std::size_t index) {
        const Line& line = scenario_.lines[index];
        Station& station = stations_[current_];
        if (scenario_.steps[index]) {
            const bool is_start = line.verb() == "start";
            // started_ belongs to the run, not to the workstation: when A starts and then B does,
            // A gets FirstStart and B gets Plain, so makes_database() is true on A alone.
            process().run(index, is_start && !started_ ? StepRole::FirstStart : StepRole::Plain);
            if (is_start)
                station.start_line = index;
            started_ |= is_start;
        } else if (line.verb() == "workstation") {
            current_ = line.words[1];
        } else if (line.verb() == "kill") {
            kill(station);
        } else if (line.verb() == "restart") {
            restart(station);
        }
    }

    const Scenario& scenario_;
    Sandbox sandbox_;
    std::optional<PostgresServer> server_;
    std::string database_;
    // Declared after the server and the sandbox, so destroyed before them: leftover processes are
    // killed while both still exist.
    std::map<std::string, Station> stations_;
    std::string current_ = "A";
    bool started_ = false; ///< once a start line has run
};

// The first failing engine ends the scenario, and the remaining ones are not tried. only_engine
// replaces the scenario's list, even if that list does not name it.
bool passes(const std::string& path, const std::optional<std::string>& only_engine) {
    std::string engine;
    try {
        const Scenario scenario = read_scenario(path);
        // engine is set before Run is built, so a failing constructor is reported with its engine,
        // while an error in reading the file names none.
        for (const std::string& each : only_engine ? Words{*only_engine} : scenario.engines)
            Run(scenario, engine = each).perform();
        return true;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n%s", failure.what(), engine.empty() ? "" : ("engine: " + engine + '\n').c_str());
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    Words arguments(argv + 1, argv + argc);
    if (arguments == Words{"--verbs"}) {
        std::printf("%s\n\n%s\n", joined(own_verbs, "\n").c_str(), joined(verb_synopses(), "\n").c_str());
        return 0;
    }

    std::optional<std::string> engine;
    if (arguments.size() > 1 && arguments.front() == "--engine") {
        engine = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    // Also catches --engine without a value, which the branch above leaves in place.
    if (arguments.empty() || arguments.front().starts_with('-')) {
        std::fputs("usage: tests_scenarios [--engine sqlite|postgresql] FILE... | --verbs\n", stderr);
        return 2;
    }

    // &= does not short-circuit, so the files after a failing one still run.
    bool all_pass = true;
    for (const std::string& path : arguments)
        all_pass &= passes(path, engine);
    return all_pass ? 0 : 1;
}
