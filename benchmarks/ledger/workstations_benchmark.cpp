// Eight workstations post a thousand journal entries each, all at once, on one PostgreSQL database, through requests in
// the layouts of their types as the journal window sends them: together they take at most 1.15 times as long as one
// workstation that posts all eight thousand alone. Either way no request fails, every entry is there once with a VAT
// protocol of its own, and moxal-db check, the balance check, the automatic open items and the exposure find nothing.
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/procedures/balances.h"
#include "app/shell/session_area.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/ledger/journal_data.h"
#include "benchmarks/ledger/timed_runs.h"
#include "database/posting/company.h"
#include "database/posting/ledger/journal_tables.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "tests/database/support/processes.h"
#include "tests/support/sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

using namespace ledger_data;
using Clock = std::chrono::steady_clock;

constexpr int workstation_count = 8;
constexpr int default_entries_each = 1'000;
/// Each workstation's documents are numbered from its own start, so that it collects only its own invoices.
constexpr int documents_apart = 100'000;

/// A thousand unless MOXAL_WORKSTATION_ENTRIES asks for another number, to look into a shorter run; the limit is
/// judged on a thousand.
int entries_each() {
    static const int count = [] {
        const char* wanted = std::getenv("MOXAL_WORKSTATION_ENTRIES");
        return wanted && *wanted ? std::clamp(std::atoi(wanted), 10, 100'000) : default_entries_each;
    }();
    return count;
}

/// What all the workstations post together.
int entries_in_all() { return workstation_count * entries_each(); }

/// The same year's mix for each workstation, its documents numbered apart from the others'.
const std::vector<DataSet>& shares() {
    static const std::vector<DataSet> sets = [] {
        std::vector<DataSet> made;
        for (int station = 0; station < workstation_count; ++station) {
            DataSet set = generate(entries_each(), calendar_date(DTToday()).year);
            for (Entry& entry : set.entries) {
                if (auto* sale = std::get_if<Sale>(&entry.what))
                    sale->document += station * documents_apart;
                else if (auto* collection = std::get_if<Collection>(&entry.what))
                    collection->document += station * documents_apart;
            }
            made.push_back(std::move(set));
        }
        return made;
    }();
    return sets;
}

/// What the books' own checks find wrong, as the program runs them: with the session's copy of the company.
std::vector<std::string> faults_of_books(const TestDatabase& database) {
    std::vector<std::string> faults;
    const ProgramResult check = run_program({build_path("moxal-db"), "check", database.location.address});
    if (check.exit_code != 0)
        faults.push_back("moxal-db check: " + check.output + check.errors);

    SessionArea& area = session();
    area = {};
    must(QRMUpdate_Local_Systatus(area.status));
    must(QRMUpdate_Local_CoFix(area.fixed_data));
    must(db::read(area.company, area.company_number()));
    area.exchange_rate = db::find_euro_rate().value_or(lire_per_euro);
    CompanyRules rules;
    must(db::journal_company_rules(rules));
    must(rebuild_balances(rules, {.differs = [&](const BalanceDifference& card) {
                              faults.push_back("the balance of " + std::string(card.code) + " differs");
                              return true;
                          }}));
    must(find_missing_automatic_open_items([&](std::string_view line) {
        faults.emplace_back(line);
        return true;
    }));
    std::string exposure_log;
    if (must(rebuild_cf_exposure(exposure_log)) != 0)
        faults.push_back("exposure: " + exposure_log);
    area = {};
    return faults;
}

/// Every entry of every share is there once, and no VAT register gives a protocol twice in a year.
std::vector<std::string> faults_of_numbers() {
    std::vector<std::string> faults;
    std::set<std::int32_t> numbers;
    std::set<std::tuple<std::string, int, int>> protocols;
    db::Scan entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        if (!numbers.insert(entry.head.number.get()).second)
            faults.push_back("entry " + std::to_string(entry.head.number.get()) + " is there twice");
        if (entry.type.get() == EntryType::General)
            continue;
        const std::string reg(entry.vat_register.view());
        if (!protocols.insert({reg, calendar_date(entry.date).year, entry.protocol.get()}).second)
            faults.push_back("protocol " + std::to_string(entry.protocol.get()) + " of " + reg + " is given twice");
    }
    must(entries.status());
    if (numbers.size() != static_cast<std::size_t>(entries_in_all()))
        faults.push_back(std::to_string(numbers.size()) + " entries stored");
    return faults;
}

struct Posting {
    double seconds = 0;
    double waits_per_entry = 0;      ///< of all the processes together, for the server
    double turn_waits_per_entry = 0; ///< of those, inside the writer's turn
    double turn_ms_per_entry = 0;    ///< how long the writer's turn was held, all the processes together
    double commit_ms_per_entry = 0;  ///< of that, from sending the last writes to the commit's answer
};

/// The shares posted by that many processes at once, each its equal part; the seconds from the moment that all are
/// logged in until the last has finished. Throws what went wrong.
Posting post_in(int processes) {
    shares(); // made before the processes, which would each make them while timed
    TestDatabase database(company_template(), EngineKind::Postgres);
    int go[2];
    if (pipe(go) != 0)
        throw std::runtime_error("no pipe");
    std::vector<std::unique_ptr<Child>> workstations;
    for (int process = 0; process < processes; ++process)
        workstations.push_back(std::make_unique<Child>([&, process](Child& self) {
            close(go[1]);
            db::Connection own(db::program_definition());
            must(own.open(database.location));
            self.report(0);
            char ignored = 0;
            static_cast<void>(read(go[0], &ignored, 1)); // until the parent closes it
            const std::uint64_t waits_before = own.server_waits();
            const db::Connection::WriterTurns turns_before = own.writer_turns();
            for (int share = process; share < workstation_count; share += processes)
                for (const Entry& entry : shares()[static_cast<std::size_t>(share)].entries)
                    must(insert_entry(shares()[static_cast<std::size_t>(share)], entry));
            const db::Connection::WriterTurns turns = own.writer_turns();
            self.report(static_cast<std::int32_t>(own.server_waits() - waits_before));
            self.report(static_cast<std::int32_t>(turns.waits - turns_before.waits));
            self.report(static_cast<std::int32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(turns.held - turns_before.held).count()));
            self.report(static_cast<std::int32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(turns.committing - turns_before.committing)
                    .count()));
        }));
    close(go[0]);
    for (const auto& workstation : workstations)
        if (!workstation->next_report())
            throw std::runtime_error("a workstation could not log in: see its message above");
    const Clock::time_point start = Clock::now();
    close(go[1]);
    std::int64_t waits = 0;
    std::int64_t turn_waits = 0;
    std::int64_t turn_microseconds = 0;
    std::int64_t commit_microseconds = 0;
    bool all_succeeded = true;
    for (const auto& workstation : workstations) {
        const std::optional<std::int32_t> reported = workstation->next_report();
        const std::optional<std::int32_t> in_turns = reported ? workstation->next_report() : std::nullopt;
        const std::optional<std::int32_t> held = in_turns ? workstation->next_report() : std::nullopt;
        const std::optional<std::int32_t> committing = held ? workstation->next_report() : std::nullopt;
        waits += reported.value_or(0);
        turn_waits += in_turns.value_or(0);
        turn_microseconds += held.value_or(0);
        commit_microseconds += committing.value_or(0);
        all_succeeded = committing && workstation->succeeded() && all_succeeded;
    }
    const double seconds = seconds_since(start);
    if (!all_succeeded)
        throw std::runtime_error("a workstation stopped: see its message above");

    std::vector<std::string> faults = faults_of_numbers();
    const std::vector<std::string> books = faults_of_books(database);
    faults.insert(faults.end(), books.begin(), books.end());
    if (!faults.empty())
        throw std::runtime_error(faults.front() + (faults.size() > 1 ? " and more" : ""));
    const double entries = entries_in_all();
    return {seconds, static_cast<double>(waits) / entries, static_cast<double>(turn_waits) / entries,
            static_cast<double>(turn_microseconds) / 1000 / entries,
            static_cast<double>(commit_microseconds) / 1000 / entries};
}

/// Measured once a run, however often the side is called.
double seconds_posting_in(int processes) {
    static std::map<int, Posting> measured;
    if (!measured.contains(processes)) {
        measured[processes] = post_in(processes);
        // With one process the time between turns is its work outside them; with more, while the turn is always
        // wanted, it is the hand-over from one writer to the next.
        const Posting& posting = measured[processes];
        const double ms_per_entry = posting.seconds * 1000 / entries_in_all();
        std::printf("ledger.workstations %d entries in %d processes take %.2f s, %.2f waits for the server each\n",
                    entries_in_all(), processes, posting.seconds, posting.waits_per_entry);
        std::printf("ledger.workstations each entry holds the writer's turn %.3f ms with %.2f waits inside it"
                    " (%.3f ms from its last writes to its commit's answer); between turns %.3f ms\n",
                    posting.turn_ms_per_entry, posting.turn_waits_per_entry, posting.commit_ms_per_entry,
                    ms_per_entry - posting.turn_ms_per_entry);
        std::fflush(stdout);
    }
    return measured[processes].seconds;
}

Comparison::Side posted_by(int processes) {
    return [processes](benchmark::State& state) {
        try {
            state.counters["measure"] = seconds_posting_in(processes);
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
        }
        for (auto _ : state) {
        }
    };
}

const Comparison workstations("ledger.workstations", 1.15, posted_by(workstation_count), posted_by(1));

} // namespace
