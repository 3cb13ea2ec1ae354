// The verbs of scenario files. A source file in tests/scenarios/verbs/ adds its own by defining Verb objects.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "tests/driver/driver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// One running program, in a process of its own. A failure is thrown, and reported with the scenario's line.
class Workstation {
public:
    virtual ~Workstation() = default;

    /// "A" unless the scenario names another.
    virtual const std::string& name() const = 0;
    /// Where the first start verb is to create the database that the workstations share: the path of a file, or the
    /// connection string of an empty PostgreSQL database.
    virtual const std::string& database() const = 0;
    /// True while the first start verb of the run is carried out, whose program makes that database.
    virtual bool makes_database() const = 0;
    /// In a run on PostgreSQL, makes another empty database on its server and returns the connection string.
    virtual std::string add_server_database(const std::string& name) = 0;
    /// The folder that the scenario's workstations share, and their current one. Each has a MOXAL_HOME of its own.
    virtual const std::string& shared_folder() const = 0;
    /// True when a start verb is being repeated after `restart` or `kill`, and must leave the data as they are.
    virtual bool is_restart() const = 0;

    /// For the verbs that start a program.
    virtual void start(MainProc main, std::vector<std::string> arguments = {}) = 0;
    /// Fails while no program has been started.
    virtual Driver& driver() = 0;
};

using Words = std::vector<std::string>;

/// Define one at namespace scope. A name may have several words ("expect alert"); the longest that fits a line wins.
/// `usage` names the arguments: `TITLE`, optional `[TITLE]`, repeated `TEXT...`; a line with too few or too many fails.
struct Verb {
    using Action = std::function<void(Workstation& station, const Words& arguments)>;
    Verb(std::string name, std::string usage, Action action);
};

/// Fails unless the two are equal.
void expect_equal(Driver& driver, std::string_view what, const std::string& actual, const std::string& expected);
/// Fails unless the amount, written with a decimal point as amounts are typed to the verbs, is the expected text.
void expect_amount(Driver& driver, std::string_view what, DecimalView actual, const std::string& expected);
int number_in(const std::string& word);
/// A day written DD/MM/YYYY; none for any other text.
std::optional<DayNumber> day_in(const std::string& word);
std::string joined(const Words& words, std::string_view separator = " ");

/// A scenario line for those words: the first `verb_words` bare, the others as quoted texts with escapes. UTF-8, as
/// scenario words are; a character outside Windows-1252 is written as '?'.
std::string scenario_line(const Words& words, std::size_t verb_words);
/// The lines that this workstation's process has carried out, in order, as scenario lines; not the lines that verbs
/// carried out in their turn.
const std::vector<std::string>& lines_carried_out();

// For the runner.

using Step = std::function<void(Workstation& station)>;
/// Throws when no verb fits the line.
Step bind_verb(const Words& line);
Words verb_synopses();
