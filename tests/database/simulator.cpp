/*
 * Draws random requests from the subjects and sends each to the books, directly or from a child
 * process that a timer kills. The answer goes to the step, which checks it and updates the
 * subject's model; at intervals the models are compared with the books. The first disagreement
 * ends the run with a text that gives the seed and the recent requests. Subjects, requests and
 * kills draw on one random sequence, so an extra draw anywhere changes all that follows.
 */
#include "tests/database/simulator.h"

#include "database/transaction.h"
#include "tests/database/support/processes.h"

#include <sys/time.h>

#include <cstdlib>

namespace simulator {

// A variable that is set but holds no number gives 0, not `otherwise`, because `atoi` reads it so.
int from_environment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : otherwise;
}

Simulation::Simulation(TestDatabase& database, Options options)
    : database_(database), options_(options), random_(options.seed) {}

std::optional<std::string> Simulation::run() {
    for (const auto& subject : subjects_)
        subject->prepare();
    for (int n = 1; n <= options_.requests; ++n) {
        Subject& subject = *subjects_[static_cast<std::size_t>(random_.below(static_cast<int>(subjects_.size())))];
        const Step step = subject.next(random_);
        const auto fault = [&](const std::string& why) {
            std::string text = "seed " + std::to_string(options_.seed) + ", request " + std::to_string(n) + " (" +
                               subject.name() + ": " + step.what + "): " + why + "\nthe requests before it:";
            for (const std::string& line : history_)
                text += "\n  " + line;
            return text;
        };
        ++figures_.requests;
        std::optional<std::string> refused;
        if (options_.kill_one_in > 0 && random_.one_in(options_.kill_one_in)) {
            ++figures_.kills;
            std::optional<ErrorCode> answer = send_in_killed_writer(step);
            if (!answer) {
                ++figures_.killed_before_answer;
                // A writer that died silent may still have stored its request, so the step
                // searches the books. What it finds is taken like a reported answer; if it finds
                // nothing, the model stays as it was.
                answer = step.outcome_after_kill();
                figures_.stored_when_killed += answer ? 1 : 0;
            }
            if (answer)
                refused = step.take(*answer);
            remember(n, subject, step, answer ? std::to_string(answer->value()) : "killed before it answered");
        } else {
            const ErrorCode answer = step.send();
            ++(answer.failed() ? figures_.refused : figures_.accepted);
            refused = step.take(answer);
            remember(n, subject, step, std::to_string(answer.value()));
        }
        if (refused)
            return fault(*refused);
        // With 120 requests and a comparison every 50, this compares after 50, 100 and 120.
        // `compare_every` must not be 0.
        if (n % options_.compare_every == 0 || n == options_.requests)
            if (const std::optional<std::string> differs = compare())
                return fault(*differs);
    }
    return std::nullopt;
}

void Simulation::remember(int n, const Subject& subject, const Step& step, const std::string& answer) {
    history_.push_back(std::to_string(n) + " " + subject.name() + ": " + step.what + " -> " + answer);
    if (history_.size() > 40)
        history_.pop_front();
}

std::optional<std::string> Simulation::compare() {
    ++figures_.comparisons;
    std::vector<std::string> differences;
    {
        // One transaction spans the reading of every subject, and the block ends it before the
        // audit runs.
        const db::Transaction reading;
        if (reading.status().failed())
            return "the books cannot be read: " + std::to_string(reading.status().value());
        for (const auto& subject : subjects_)
            subject->compare(differences);
    }
    if (differences.empty())
        return options_.audit ? options_.audit() : std::nullopt;
    std::string text = "the books differ from the model:";
    for (const std::string& line : differences)
        text += "\n  " + line;
    return text;
}

std::optional<ErrorCode> Simulation::send_in_killed_writer(const Step& step) {
    const bool is_on_file = !database_.server;
    // At least 1 microsecond, since a timer set to zero would never fire.
    const long within = 1 + random_.below(options_.kill_within);
    if (is_on_file)
        QRMLogout();
    std::optional<std::int32_t> answer;
    {
        Child writer([&](Child& self) {
            db::Connection own(database_.definition);
            must(own.open(database_.location));
            // Reported before the timer starts, so that the kill falls on the request and not on
            // the opening of the connection.
            self.report(0);
            // The alarm's own action ends the process as a kill would, at any point of the request or after it.
            const itimerval timer{{0, 0}, {within / 1'000'000, within % 1'000'000}};
            // 1,500,000 microseconds become 1 second and 500,000 microseconds; the zero interval
            // makes it fire once.
            setitimer(ITIMER_REAL, &timer, nullptr);
            self.report(step.send().value());
        });
        // The first report only says that the connection is open; the second, if it comes, is the
        // answer.
        if (writer.next_report())
            answer = writer.next_report();
        writer.kill();
    }
    if (is_on_file)
        database_.log_in();
    // A server may still be ending the dead writer's transaction: the writer's turn, which a transaction waits for,
    // comes once it has.
    for (int tries = 0; tries < 6; ++tries)
        if (const db::Transaction turn; turn.status().succeeded())
            break;
    return answer ? std::optional<ErrorCode>(*answer) : std::nullopt;
}

} // namespace simulator
