// A year of a hundred thousand entries, posted through requests in the layouts of their types, against the sqlite3
// program making the same inserts and updates; and the provisional balance check over them, against the plain-text
// accounting programs and a GROUP BY. The data set is generated and posted once, and every figure comes from that run.
// MOXAL_LEDGER_ENTRIES=N posts N entries instead, to time the balance check alone on a smaller year
// (benchmarks/run balance_check); the limits are judged on the whole year.
#include "app/ledger/procedures/balances.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/run_folder.h"
#include "benchmarks/ledger/journal_data.h"
#include "benchmarks/ledger/timed_runs.h"
#include "database/posting/ledger/journal_tables.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace ledger_data;
using Clock = std::chrono::steady_clock;

constexpr int default_entry_count = 100'000;
constexpr int growth_sample = 10'000;

/// The databases, scripts and journals of this run, in a temporary folder that goes with the process.
const RunFolder folder("moxal-ledger-");

/// The whole year unless MOXAL_LEDGER_ENTRIES asks for fewer (never fewer than the growth samples need).
int entry_count() {
    const char* wanted = std::getenv("MOXAL_LEDGER_ENTRIES");
    if (wanted == nullptr || *wanted == '\0')
        return default_entry_count;
    return std::clamp(std::atoi(wanted), 2 * growth_sample, default_entry_count);
}

const DataSet& data_set() {
    static const DataSet set = generate(entry_count(), calendar_date(DTToday()).year);
    return set;
}

std::filesystem::path in_folder(std::string_view name) { return folder / name; }

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path.string());
}

struct Posting {
    db::Location location;
    double whole = 0, first = 0, last = 0;
};

/// Every entry of the data set, each its own request and transaction, as the journal window stores them.
const Posting& posted() {
    static const Posting posting = [] {
        Posting run{db::Location::file(in_folder("posted.moxl"))};
        must(create_database(run.location, company_template(), db::program_definition()));
        db::Connection connection(db::program_definition());
        must(connection.open(run.location));
        const std::vector<Entry>& entries = data_set().entries;
        const Clock::time_point start = Clock::now();
        Clock::time_point last_start = start;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i == growth_sample)
                run.first = seconds_since(start);
            if (i == entries.size() - growth_sample)
                last_start = Clock::now();
            must(insert_entry(data_set(), entries[i]));
        }
        run.whole = seconds_since(start);
        run.last = seconds_since(last_start);
        return run;
    }();
    return posting;
}

struct Script {
    std::filesystem::path database;
    double whole = 0;
};

/// The sqlite3 program runs the same inserts and updates, entry by entry, on a database of the same cards.
const Script& scripted() {
    static const Script script = [] {
        Script run{in_folder("script.sqlite")};
        const std::filesystem::path schema = in_folder("schema.sql");
        const std::filesystem::path entries = in_folder("entries.sql");
        write_text(schema, script_schema());
        write_text(entries, script_entries(data_set()));
        must_run({"sqlite3", run.database, ".read " + schema.string()});
        const Clock::time_point start = Clock::now();
        must_run({"sqlite3", run.database, ".read " + entries.string()});
        run.whole = seconds_since(start);
        return run;
    }();
    return script;
}

const std::filesystem::path& text_journal_file() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path journal = in_folder("journal.ledger");
        write_text(journal, text_journal(data_set()));
        return journal;
    }();
    return path;
}

Comparison::Side figure(double (*seconds)()) {
    return [seconds](benchmark::State& state) {
        state.counters["measure"] = seconds();
        for (auto _ : state) {
        }
    };
}

const Comparison posting("ledger.posting", 3, figure([] { return posted().whole; }),
                         figure([] { return scripted().whole; }));

const Comparison growth("ledger.posting_growth", 1.5, figure([] { return posted().last; }),
                        figure([] { return posted().first; }));

/// The provisional "Verifica dei Saldi": every card rebuilt from its base and the journal, and compared.
const Comparison::Side balance_check = [](benchmark::State& state) {
    db::Connection connection(db::program_definition());
    must(connection.open(posted().location));
    CompanyRules rules;
    must(db::journal_company_rules(rules));
    for (auto _ : state)
        if (must(rebuild_balances(rules, {})) != 0)
            state.SkipWithError("the check finds cards that differ from the journal");
};

Comparison::Side program(std::vector<std::string> (*arguments)()) {
    return [arguments](benchmark::State& state) {
        const std::vector<std::string> command = arguments();
        for (auto _ : state)
            must_run(command);
    };
}

std::vector<std::string> ledger_balance() { return {"ledger", "-f", text_journal_file(), "balance"}; }

std::vector<std::string> grouped_in_sqlite() {
    return {"sqlite3", scripted().database,
            "SELECT code, sum(debit), sum(credit) FROM (SELECT debit AS code, debit_amount AS debit, 0 AS credit "
            "FROM rows WHERE debit <> '#' UNION ALL SELECT credit, 0, credit_amount FROM rows WHERE credit <> '#') "
            "GROUP BY code"};
}

const Comparison against_ledger("ledger.balance_check against ledger balance", 1, balance_check,
                                program(ledger_balance));

/// Told beside the figures once, with no limit.
void tell_hledger_time() {
    static const bool told = [] {
        const Clock::time_point start = Clock::now();
        must_run({"hledger", "-f", text_journal_file(), "balance"});
        std::printf("ledger.balance_check hledger balance takes %.2f s\n", seconds_since(start));
        return true;
    }();
    (void)told;
}

const Comparison against_group_by("ledger.balance_check against a GROUP BY in sqlite3", 5, balance_check,
                                  [](benchmark::State& state) {
                                      tell_hledger_time();
                                      program(grouped_in_sqlite)(state);
                                  });

} // namespace
