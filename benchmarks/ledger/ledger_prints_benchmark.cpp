// The ledger prints over a year of a hundred thousand entries of three rows, on 500 sub-accounts and 2,000 customers
// and suppliers under their reserved accounts: the trial balance over the year against `ledger bal`, `hledger bal`
// and a GROUP BY in sqlite3, and one account's ledger of about ten thousand rows from 1 July against `ledger reg`,
// `hledger reg` and the same rows joined to their heads in sqlite3. Each side writes its report to a text file. The
// memory that the trial balance needs must be at most half of the peak of `ledger bal` on the same postings.
//
// The same run checks the figures before it times them, from the trial balance's own tab-separated output: every
// sub-account's balance over the year, with the customers and suppliers added under their reserved account, equals
// what both plain-text programs give to the cent, and the balance at the last entry (from the cards' totals) and the
// one up to the last day print the same debit and credit. A benchmark that timed wrong figures would prove nothing,
// so a difference fails every case. The check lives here rather than in a test because it needs the whole year and
// the two programs.
//
// The books are generated and stored once a run. MOXAL_LEDGER_ENTRIES=N stores N entries instead (3,000 at least),
// for a quicker run while working; the limits are judged on the whole year.
#include "app/fiscal/ledgers/account_ledgers.h"
#include "app/fiscal/trial_balance/trial_balance.h"
#include "app/program.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/resident_memory.h"
#include "benchmarks/ledger/ledger_prints_data.h"
#include "benchmarks/ledger/timed_runs.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/data_text.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace {

using namespace prints_data;

constexpr int default_entry_count = 100'000;

int entry_count() {
    const char* wanted = std::getenv("MOXAL_LEDGER_ENTRIES");
    if (wanted == nullptr || *wanted == '\0')
        return default_entry_count;
    return std::clamp(std::atoi(wanted), 3'000, default_entry_count);
}

/// The books of this run, outside the sandboxes, which last only for one measurement.
class Books {
public:
    ~Books() { std::filesystem::remove_all(folder_); }

    const DataSet& set() {
        static const DataSet set = generate(entry_count(), calendar_date(DTToday()).year);
        return set;
    }

    const std::string& program() {
        make();
        return program_;
    }
    const std::filesystem::path& journal() {
        make();
        return journal_;
    }
    const std::filesystem::path& sqlite() {
        make();
        return sqlite_;
    }
    std::filesystem::path folder() const { return folder_; }

private:
    void make() {
        if (!program_.empty())
            return;
        std::filesystem::create_directories(folder_);
        const db::Location location = db::Location::file(folder_ / "books.moxl");
        must(create_database(location, company_template(), db::program_definition()));
        {
            db::Connection connection(db::program_definition());
            must(connection.open(location));
            must(store(set()));
        }
        journal_ = folder_ / "books.journal";
        write_file(journal_, text_journal(set()));
        sqlite_ = folder_ / "books.sqlite";
        const std::filesystem::path script = folder_ / "books.sql";
        write_file(script, sqlite_script(set()));
        must_run({"sqlite3", sqlite_, ".read " + script.string()});
        program_ = location.address;
    }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("moxal-ledger-prints-" + std::to_string(getpid()));
    std::string program_;
    std::filesystem::path journal_;
    std::filesystem::path sqlite_;
} books;

DayNumber first_day() { return DTDayFromYMD(books.set().year, 1, 1); }
DayNumber last_day() { return DTDayFromYMD(books.set().year, 12, 31); }
DayNumber ledger_start() { return DTDayFromYMD(books.set().year, ledger_month, 1); }

// What the program does, logged in to the books

/// The whole chart in a mode, straight to a tab-separated file.
void print_trial_balance_to(const std::filesystem::path& path, TrialBalanceMode mode) {
    std::filesystem::remove(path);
    print_trial_balance({.mode = mode, .from = first_day(), .to = last_day(), .tab_separated_file = path.string()});
    if (!std::filesystem::exists(path))
        throw std::runtime_error("the trial balance printed nothing");
}

/// Runs the report in the program: once to warm the database's pages, then as many times as take a second, and
/// their mean. Below zero when a run failed.
double program_seconds(const std::function<void()>& report) {
    setenv("MOXAL_STEP_SECONDS", "0", 1);
    Driver driver(moxal_main_proc, {books.program()});
    double mean = -1;
    driver.call([&] {
        try {
            report();
            mean = mean_seconds([&] {
                report();
                return true;
            });
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
        }
    });
    return mean;
}

/// The ledgers' print of the one account from 1 July, straight to a tab-separated file.
void print_ledger_to(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    AccountLedgerOptions options{.tab_separated_file = path.string()};
    options.range.dcod = Text<10>(ledger_account);
    options.range.acod = Text<10>(ledger_account);
    options.range.ddat = ledger_start();
    print_account_ledgers(options, {});
    if (!std::filesystem::exists(path))
        throw std::runtime_error("the ledger printed nothing");
}

// The other programs

/// The program's output into a file, as the reports go: once to warm, then for a second, and the mean.
double tool_seconds(const std::vector<std::string>& arguments) {
    const auto run = [&] { write_file("output.txt", must_run(arguments).output); };
    run();
    return mean_seconds([&] {
        run();
        return true;
    });
}

std::vector<std::string> ledger_balance() { return {"ledger", "-f", books.journal(), "balance"}; }
std::vector<std::string> hledger_balance() { return {"hledger", "-f", books.journal(), "balance"}; }
std::vector<std::string> grouped_in_sqlite() {
    return {"sqlite3", "-separator", "\t", books.sqlite(),
            "SELECT account, sum(debit), sum(credit) FROM rows WHERE date BETWEEN '" + iso_date(first_day()) +
                "' AND '" + iso_date(last_day()) + "' GROUP BY account ORDER BY account"};
}
/// The one account's register from 1 July, in either plain-text program.
std::vector<std::string> register_in(const char* program) {
    return {program,
            "-f",
            books.journal(),
            "register",
            "^" + std::string(ledger_account) + "$",
            "-b",
            iso_date(ledger_start())};
}
std::vector<std::string> ledger_register() { return register_in("ledger"); }
std::vector<std::string> hledger_register() { return register_in("hledger"); }
std::vector<std::string> joined_in_sqlite() {
    return {"sqlite3", "-separator", "\t", books.sqlite(),
            "SELECT r.date, r.entry, h.causal, r.debit, r.credit, sum(r.debit - r.credit) OVER (ORDER BY r.date, "
            "r.entry, r.row) FROM rows r JOIN heads h ON h.number = r.entry WHERE r.account = '" +
                std::string(ledger_account) + "' AND r.date >= '" + iso_date(ledger_start()) +
                "' ORDER BY r.date, r.entry, r.row"};
}

// The check of the figures

/// Cents of a figure as the programs print it: "1.234,56", "1234.56", "-12", with or without separators.
long long cents_of(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\''; });
    const std::size_t comma = text.rfind(','), point = text.rfind('.');
    const std::size_t decimal =
        comma != std::string::npos && (point == std::string::npos || comma > point) ? comma : point;
    std::string digits;
    int decimals = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == decimal)
            decimals = 0;
        else if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits += text[i];
            if (decimals >= 0)
                ++decimals;
        }
    }
    if (decimals < 0)
        decimals = 0;
    for (; decimals < 2; ++decimals)
        digits += '0';
    const long long cents = digits.empty() ? 0 : std::stoll(digits.substr(0, digits.size() - (decimals - 2)));
    return text.find('-') != std::string::npos ? -cents : cents;
}

std::vector<std::string> fields(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(line);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

/// The balance of every sub-account, a customer or supplier added to its reserved account.
using Balances = std::map<std::string, long long>;

void add_under_summary(Balances& balances, std::string account, long long cents) {
    if (const std::size_t colon = account.find(':'); colon != std::string::npos)
        account.resize(colon);
    balances[account] += cents;
}

Balances ledger_balances() {
    const ProgramResult flat = must_run({"ledger", "-f", books.journal(), "balance", "--flat", "--no-total", "--format",
                                         "%(account)\t%(quantity(display_total))\n"});
    Balances balances;
    std::stringstream lines(flat.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto parts = fields(line, '\t'); parts.size() == 2)
            add_under_summary(balances, parts[0], cents_of(parts[1]));
    return balances;
}

Balances hledger_balances() {
    const ProgramResult flat =
        must_run({"hledger", "-f", books.journal(), "balance", "--flat", "--no-total", "--output-format", "csv"});
    Balances balances;
    std::stringstream lines(flat.output);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        // "account","balance"
        std::erase(line, '\r');
        if (const std::size_t between = line.find("\",\""); between != std::string::npos)
            line.replace(between, 3, "\t");
        std::erase(line, '"');
        if (const auto parts = fields(line, '\t'); parts.size() == 2)
            add_under_summary(balances, parts[0], cents_of(parts[1]));
    }
    return balances;
}

/// What differs, for the first few accounts that differ; empty when all agree.
std::string differences(const Balances& ours, const Balances& theirs, const std::string& who) {
    std::string found;
    int told = 0;
    std::map<std::string, std::pair<long long, long long>> both;
    for (const auto& [account, cents] : ours)
        both[account].first = cents;
    for (const auto& [account, cents] : theirs)
        both[account].second = cents;
    for (const auto& [account, pair] : both)
        if (pair.first != pair.second && told++ < 5)
            found += account + ": " + std::to_string(pair.first) + " here, " + std::to_string(pair.second) + " in " +
                     who + "\n";
    return found;
}

/// Each sub-account's debit and credit as a mode of the trial balance prints them, in cents.
using Printed = std::map<std::string, std::pair<long long, long long>>;

/// A sub-account's code is "NN.NN.NNN"; contos, mastri, groupings and totals have other first cells.
Printed sub_accounts_of(const std::filesystem::path& path) {
    Printed printed;
    std::stringstream lines(read_file(path));
    for (std::string line; std::getline(lines, line, '\r');) {
        std::erase(line, '\n');
        const auto cells = fields(line, '\t');
        if (cells.size() < 5 || cells[0].size() != 9 || cells[0][2] != '.' || cells[0][5] != '.')
            continue;
        printed[cells[0]] = {cents_of(cells[cells.size() - 3]), cents_of(cells[cells.size() - 2])};
    }
    return printed;
}

/// Empty when the trial balance over the year agrees with both programs, and its modes with each other.
std::string check_figures() {
    const std::filesystem::path folder = books.folder();
    const std::pair<TrialBalanceMode, const char*> modes[] = {{TrialBalanceMode::Period, "period.txt"},
                                                              {TrialBalanceMode::LatestEntry, "latest.txt"},
                                                              {TrialBalanceMode::UpToDate, "up_to_date.txt"}};
    if (in_child([&] {
            setenv("MOXAL_STEP_SECONDS", "0", 1);
            Driver driver(moxal_main_proc, {books.program()});
            bool printed = false;
            driver.call([&] {
                for (const auto& [mode, name] : modes)
                    print_trial_balance_to(folder / name, mode);
                printed = true;
            });
            return printed ? 0.0 : -1.0;
        }) < 0)
        return "the trial balance could not be printed\n";
    const Printed period = sub_accounts_of(folder / modes[0].second);
    std::string found;
    if (period.size() < static_cast<std::size_t>(sub_account_count))
        found += "the trial balance lists only " + std::to_string(period.size()) + " sub-accounts\n";
    for (const auto& [mode, name] : std::span(modes).subspan(1))
        if (sub_accounts_of(folder / name) != period)
            found += std::string(name) + ": the mode differs from the sums of the year\n";
    Balances ours;
    for (const auto& [code, debit_credit] : period)
        if (debit_credit.first != debit_credit.second)
            ours[code] = debit_credit.first - debit_credit.second;
    found += differences(ours, ledger_balances(), "ledger");
    found += differences(ours, hledger_balances(), "hledger");
    return found;
}

bool figures_agree() {
    static const bool agree = [] {
        const std::string found = check_figures();
        std::printf("ledger.prints the trial balance over the year %s ledger, hledger and the modes up to a day\n%s",
                    found.empty() ? "agrees with" : "DIFFERS from", found.c_str());
        const ProgramResult rows =
            must_run({"sqlite3", books.sqlite(),
                      "SELECT count(*) FROM rows WHERE account = '" + std::string(ledger_account) + "' AND date >= '" +
                          iso_date(ledger_start()) + "'"});
        std::printf("ledger.prints the ledger of %s has %s rows from 1 July\n", ledger_account,
                    rows.output.substr(0, rows.output.find('\n')).c_str());
        return found.empty();
    }();
    return agree;
}

// The cases

/// A figure measured once, however often the harness asks, and told beside the ratios; none when the figures differ.
Comparison::Side figure(std::string what, std::function<double()> measure, FigureUnit unit = FigureUnit::Seconds) {
    return measured_once(
        "ledger.prints", std::move(what),
        [measure] {
            // Made before any child process starts, so that every one of them works on the same books.
            (void)books.program();
            return figures_agree() ? measure() : -1;
        },
        unit);
}

Comparison::Side trial_balance = figure("the trial balance over the year", [] {
    return in_child([] {
        return program_seconds(
            [] { print_trial_balance_to(std::filesystem::current_path() / "bilancio.txt", TrialBalanceMode::Period); });
    });
});

Comparison::Side account_ledger = figure("the ledger of " + std::string(ledger_account) + " from 1 July", [] {
    return in_child(
        [] { return program_seconds([] { print_ledger_to(std::filesystem::current_path() / "partitario.txt"); }); });
});

/// How far the program's resident memory rises, while it prints the trial balance over the year, above what it held
/// logged in to the books. That is the fair measure: the program's code, windows and texts are the same on any books,
/// and the child forked from this process has this process's pages resident, which its whole peak would count.
Comparison::Side trial_balance_memory = figure(
    "the memory of the trial balance over the year",
    [] {
        return in_child([] {
            setenv("MOXAL_STEP_SECONDS", "0", 1);
            Driver driver(moxal_main_proc, {books.program()});
            double growth = -1;
            driver.call([&] {
                try {
                    ResidentMemory::reset_peak();
                    const long before = ResidentMemory::current_kib();
                    print_trial_balance_to(std::filesystem::current_path() / "bilancio.txt", TrialBalanceMode::Period);
                    growth = static_cast<double>(ResidentMemory::peak_kib() - before);
                } catch (const std::exception& failure) {
                    std::fprintf(stderr, "%s\n", failure.what());
                }
            });
            return growth;
        });
    },
    FigureUnit::Kibibytes);

/// The whole peak of `ledger balance` on the same postings, from its start to its end.
Comparison::Side ledger_balance_memory = figure(
    "the memory of ledger bal", [] { return static_cast<double>(program_peak_kib(ledger_balance())); },
    FigureUnit::Kibibytes);

Comparison::Side tool(std::string what, std::vector<std::string> (*arguments)()) {
    return figure(what, [arguments] { return tool_seconds(arguments()); });
}

const Comparison balance_against_ledger("ledger.trial_balance against ledger bal", 1, trial_balance,
                                        tool("ledger bal", ledger_balance));
const Comparison balance_against_hledger("ledger.trial_balance against hledger bal", 1, trial_balance,
                                         tool("hledger bal", hledger_balance));
const Comparison balance_against_sqlite("ledger.trial_balance against a GROUP BY in sqlite3", 3, trial_balance,
                                        tool("the GROUP BY in sqlite3", grouped_in_sqlite));

const Comparison memory_against_ledger("ledger.memory of the trial balance against ledger bal", 0.5,
                                       trial_balance_memory, ledger_balance_memory);

const Comparison ledger_against_ledger("ledger.account_ledger against ledger reg", 1, account_ledger,
                                       tool("ledger reg", ledger_register));
const Comparison ledger_against_hledger("ledger.account_ledger against hledger reg", 1, account_ledger,
                                        tool("hledger reg", hledger_register));
const Comparison ledger_against_sqlite("ledger.account_ledger against a join in sqlite3", 5, account_ledger,
                                       tool("the join in sqlite3", joined_in_sqlite));

} // namespace
