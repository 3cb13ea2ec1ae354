// `expect trial balance PATH equals ledger JOURNAL [under ACCOUNT] [until DAY]`: the trial balance that the program
// printed as tab-separated text ("Dati") gives, account by account and to the cent, the balances that `ledger balance`
// works out from a journal written by hand (a path in the source tree). In the journal the accounts are the chart's
// codes and each customer or supplier is a sub-account of its control account ("03.01.001:C00001"). Without `under` the
// print's accounts are the journal's top accounts, added up into the conti and mastri that their dotted codes name;
// with it they are the sub-accounts of ACCOUNT, as the print of the customers or suppliers lists them, and the grand
// total is ACCOUNT's balance. With `until` (a day written 31/03/2025) only the journal's entries up to that day count,
// for a print made then. An account that either side lacks counts as zero; the failure names every account that
// differs.

#include "framework/runtime/windows_1252.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Cents = std::int64_t;
/// A balance for each account's code; the empty code is the grand total.
using Balances = std::map<std::string, Cents>;

const std::string grand_total;

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find_first_of(separators, start)) != std::string_view::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

/// An amount with the given decimal point, any other point or comma grouping its thousands; at most two decimals.
std::optional<Cents> cents_in(std::string_view text, char point) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    Cents units = 0;
    int decimals = -1;
    for (const char c : text) {
        if (c == point && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && decimals < 2) {
            units = units * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if ((c != '.' && c != ',') || decimals >= 0) {
            return std::nullopt;
        }
    }
    if (text.empty())
        return std::nullopt;
    for (int n = decimals < 0 ? 0 : decimals; n < 2; ++n)
        units *= 10;
    return negative ? -units : units;
}

std::string shown(Cents cents) {
    const Cents whole = cents < 0 ? -cents : cents;
    std::string digits = std::to_string(whole / 100);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    const std::string fraction = std::to_string(100 + whole % 100).substr(1);
    return (cents < 0 ? "-" : "") + digits + "," + fraction;
}

/// The balance column of each account of the print, up to its recaps, and its grand total.
Balances printed_balances(Driver& driver, const std::string& path) {
    if (!std::filesystem::exists(path))
        driver.fail("there is no file " + path);
    const std::string text = to_utf8(read_file(path));
    Balances balances;
    for (const std::string_view line : split(text, "\r\n")) {
        if (line.starts_with("Riepilogo"))
            break;
        const std::vector<std::string_view> columns = split(line, "\t");
        // An account: code, name, debit, credit, balance. The grand total: its three figures alone.
        const bool account = columns.size() == 5 && !columns[0].empty();
        if (!account && columns.size() != 3)
            continue;
        const std::string code = account ? std::string(columns[0]) : grand_total;
        if (balances.contains(code))
            continue;
        const std::optional<Cents> balance = cents_in(columns.back(), ',');
        if (!balance)
            driver.fail(path + " has a balance that is not an amount: " + std::string(line));
        balances[code] = *balance;
    }
    if (!balances.contains(grand_total))
        driver.fail(path + " has no grand total; it reads:\n" + text);
    return balances;
}

/// Each account of the journal with its balance, its name split at the colons.
std::vector<std::pair<std::vector<std::string>, Cents>> ledger_accounts(Driver& driver, const std::string& journal,
                                                                        const std::string& until) {
    const std::filesystem::path path = source_path(journal);
    if (!std::filesystem::exists(path))
        driver.fail("there is no journal " + path.string());
    std::vector<std::string> command{"ledger", "-f", path.string()};
    if (!until.empty()) {
        // ledger's end is the first day left out.
        const std::vector<std::string_view> parts = split(until, "/");
        int numbers[3] = {};
        for (std::size_t n = 0; n < parts.size() && n < 3; ++n)
            std::from_chars(parts[n].data(), parts[n].data() + parts[n].size(), numbers[n]);
        const std::chrono::year_month_day day{std::chrono::year(numbers[2]),
                                              std::chrono::month(static_cast<unsigned>(numbers[1])),
                                              std::chrono::day(static_cast<unsigned>(numbers[0]))};
        if (parts.size() != 3 || !day.ok())
            driver.fail("\"" + until + "\" is not a day written 31/03/2025");
        const std::chrono::year_month_day next{std::chrono::sys_days(day) + std::chrono::days(1)};
        command.insert(command.end(), {"--end", std::to_string(static_cast<int>(next.year())) + "/" +
                                                    std::to_string(static_cast<unsigned>(next.month())) + "/" +
                                                    std::to_string(static_cast<unsigned>(next.day()))});
    }
    command.insert(command.end(), {"balance", "--flat", "--empty", "--no-total", "--format",
                                   "%(account)\t%(quantity(display_total))\n"});
    const ProgramResult run = run_program(command);
    if (run.exit_code != 0)
        driver.fail("ledger cannot read " + journal + ": " + run.errors);
    std::vector<std::pair<std::vector<std::string>, Cents>> accounts;
    for (const std::string_view line : split(run.output, "\n")) {
        if (line.empty())
            continue;
        const std::vector<std::string_view> columns = split(line, "\t");
        const std::optional<Cents> balance = columns.size() == 2 ? cents_in(columns[1], '.') : std::nullopt;
        if (!balance)
            driver.fail("ledger gives a line that is not an account and an amount: " + std::string(line));
        std::vector<std::string> name;
        for (const std::string_view part : split(columns[0], ":"))
            name.emplace_back(part);
        accounts.emplace_back(std::move(name), *balance);
    }
    return accounts;
}

/// The journal's figures as the print shows them: by the top accounts and their dotted prefixes, or by the
/// sub-accounts of one account.
Balances ledger_balances(Driver& driver, const std::string& journal, const std::string& under,
                         const std::string& until) {
    Balances balances;
    balances[grand_total] = 0;
    for (const auto& [name, balance] : ledger_accounts(driver, journal, until)) {
        if (under.empty()) {
            const std::string& code = name.front();
            balances[code] += balance;
            for (std::size_t dot = code.find('.'); dot != std::string::npos; dot = code.find('.', dot + 1))
                balances[code.substr(0, dot)] += balance;
        } else if (name.size() > 1 && name.front() == under) {
            balances[name[1]] += balance;
        } else {
            continue;
        }
        balances[grand_total] += balance;
    }
    return balances;
}

const Verb expect_trial_balance(
    "expect trial balance", "PATH equals ledger JOURNAL [under] [ACCOUNT] [until] [DAY]",
    [](Workstation& station, const Words& words) {
        Driver& driver = station.driver();
        if (words.size() < 4 || words[1] != "equals" || words[2] != "ledger" || words.size() % 2 != 0)
            driver.fail("write: expect trial balance PATH equals ledger JOURNAL [under ACCOUNT] [until DAY]");
        std::string under, until;
        for (std::size_t n = 4; n < words.size(); n += 2) {
            if (words[n] == "under")
                under = words[n + 1];
            else if (words[n] == "until")
                until = words[n + 1];
            else
                driver.fail("write: expect trial balance PATH equals ledger JOURNAL [under ACCOUNT] [until DAY]");
        }
        const Balances printed = printed_balances(driver, words[0]);
        const Balances expected = ledger_balances(driver, words[3], under, until);
        Balances codes = printed;
        codes.insert(expected.begin(), expected.end());
        std::string differences;
        for (const auto& [code, unused] : codes) {
            const auto print = printed.find(code);
            const auto ledger = expected.find(code);
            const Cents print_balance = print == printed.end() ? 0 : print->second;
            const Cents ledger_balance = ledger == expected.end() ? 0 : ledger->second;
            if (print_balance == ledger_balance)
                continue;
            differences += "\n  " + (code.empty() ? std::string("grand total") : code) + ": printed " +
                           (print == printed.end() ? std::string("nothing") : shown(print_balance)) + ", ledger " +
                           shown(ledger_balance);
        }
        if (!differences.empty())
            driver.fail(words[0] + " differs from ledger's balance of " + words[3] + ":" + differences);
    });

} // namespace
