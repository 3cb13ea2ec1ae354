// A seeded walk of random requests through the archives that have posting rules. Each archive, or family of archives,
// takes part as a Subject: it makes random requests, valid or not, and keeps a plain model of what the books must hold
// after them. After every step the books are held against every model. Now and then the request is sent by a writer
// of its own that is killed at a random moment: the books must then hold the request whole, or nothing of it.
#pragma once

#include "framework/runtime/error.h"
#include "tests/database/support/test_database.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace simulator {

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    /// From 0 to count - 1.
    int below(int count) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(count)); }
    bool one_in(int times) { return below(times) == 0; }
    template <class T>
    const T& among(const std::vector<T>& values) {
        return values[static_cast<std::size_t>(below(static_cast<int>(values.size())))];
    }

private:
    std::mt19937 engine_;
};

/// One request, and how the model follows it.
struct Step {
    std::string what; ///< which request it was, for the report of a fault
    /// Sends the request on the current connection, in whichever process is the writer.
    std::function<ErrorCode()> send;
    /// Takes the books' answer (a killed writer's, too, if it gave one) into the model; says why when the model would
    /// not have answered so.
    std::function<std::optional<std::string>(ErrorCode answer)> take;
    /// After the writer was killed during the request: the answer that it would have had if the books hold it, or
    /// none if they hold nothing of it. Whatever is half there the comparison finds.
    std::function<std::optional<ErrorCode>()> outcome_after_kill;
};

/// An archive with posting rules, or a family of them, as the simulator tries it. A new one declares how it makes a
/// random request and what its model keeps, and joins the walk in its test.
class Subject {
public:
    virtual ~Subject() = default;
    virtual std::string name() const = 0;
    /// Once, on the fresh books, before the first request.
    virtual void prepare() {}
    /// A random request: insert, change or delete, valid or not.
    virtual Step next(Random& random) = 0;
    /// Adds a line for each place where the books differ from the model. It runs inside one transaction.
    virtual void compare(std::vector<std::string>& differences) const = 0;
};

/// A number that the environment sets for a long walk by hand, or the default.
int from_environment(const char* name, int otherwise);

struct Options {
    std::uint32_t seed = 1;
    int requests = 200;
    int kill_one_in = 20;   ///< one request in so many is sent by a writer that is killed meanwhile
    int compare_every = 1;  ///< the books are held against the models after so many requests, and at the end
    int kill_within = 3000; ///< the most microseconds that the killed writer may work on its request
    /// After each comparison, outside its transaction: a check of the books of its own, which answers a fault.
    std::function<std::optional<std::string>()> audit;
};

struct Figures {
    int requests = 0, accepted = 0, refused = 0, comparisons = 0;
    int kills = 0;                ///< requests sent by a writer that was killed
    int killed_before_answer = 0; ///< of those, the writer died before it told the answer
    int stored_when_killed = 0;   ///< of those, the books held the request
};

/// The walk. Subjects are asked in turn at random; the first fault ends it.
class Simulation {
public:
    Simulation(TestDatabase& database, Options options);

    void add(std::unique_ptr<Subject> subject) { subjects_.push_back(std::move(subject)); }

    /// None when the books always agreed with the models, else the fault with the seed and the step that showed it.
    std::optional<std::string> run();
    const Figures& figures() const { return figures_; }

private:
    std::optional<std::string> compare();
    void remember(int n, const Subject& subject, const Step& step, const std::string& answer);
    /// In a child process that is killed at a random moment; none when it died before it told the answer.
    std::optional<ErrorCode> send_in_killed_writer(const Step& step);

    TestDatabase& database_;
    Options options_;
    Random random_;
    std::vector<std::unique_ptr<Subject>> subjects_;
    Figures figures_;
    std::deque<std::string> history_; ///< the last requests, for the report of a fault
};

} // namespace simulator
