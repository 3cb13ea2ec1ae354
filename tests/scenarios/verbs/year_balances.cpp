// The balances that the closing of a fiscal year leaves on the cards of both years.
// `expect previous year at zero`: every sub-account and every customer and supplier has a balance of zero in the
// previous year (its totals at the last registration), as the closing entries leave it; the failure names each card
// that has another.
// `expect opening balances equal hledger close JOURNAL RESULT PROFIT-AND-LOSS`: the current year's balance of every
// sub-account, customer and supplier is the one that `hledger close` opens the next year with, on a journal of the
// closed year written by hand (a path in the source tree). hledger first closes the accounts that the query
// PROFIT-AND-LOSS matches into the account RESULT, as the year's result, then opens every account that keeps a
// balance. In the journal the accounts are the chart's codes and each customer or supplier is a sub-account of its
// control account ("03.01.001:C00001"), whose card opens with their sum. A card that either side lacks counts as zero.
#include "database/database.h"
#include "database/scan.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/windows_1252.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbsk.h"
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The balance of each card by its code, the customers' and suppliers' beside the accounts'.
using Balances = std::map<std::string, Amount>;

Amount balance_of(const YearTotals& totals) {
    Amount balance = totals.latest.debit;
    (void)DNSubtract(ScaleRule::Larger, Rounding::HalfUp, totals.latest.credit, balance);
    return balance;
}

/// The balance of every sub-account and every customer and supplier in the year's slot: 0 the current year, 1 the
/// previous one.
Balances card_balances(Driver& driver, int year) {
    Balances balances;
    ErrorCode read = ok;
    driver.call([&] {
        db::Scan<DBSKRecord> cards(AccountKey::by_code);
        for (const DBSKRecord& card : cards)
            if (card.level.get() == AccountLevel::SubAccount)
                balances[std::string(card.code.trimmed())] = balance_of(card.totals[year]);
        read = cards.status();
        if (read.failed())
            return;
        db::Scan<DBCFRecord> parties(PartyKey::by_code);
        for (const DBCFRecord& party : parties)
            balances[std::string(party.code.trimmed())] = balance_of(party.totals[year]);
        read = parties.status();
    });
    if (read.failed())
        driver.fail("the cards cannot be read: " + std::to_string(read.value()));
    return balances;
}

std::string shown(const Amount& amount) {
    std::string text = DNToText(amount);
    std::ranges::replace(text, ',', '.');
    return text;
}

const Verb expect_previous_year_at_zero("expect previous year at zero", "", [](Workstation& station, const Words&) {
    Driver& driver = station.driver();
    std::string left;
    for (const auto& [code, balance] : card_balances(driver, 1))
        if (!balance.is_zero())
            left += "\n  " + to_utf8(code) + ": " + shown(balance);
    if (!left.empty())
        driver.fail("the previous year keeps balances:" + left);
});

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string run_hledger(Driver& driver, const std::vector<std::string>& arguments, std::string_view journal) {
    std::vector<std::string> command = {"hledger", "-f", "-"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramResult run = run_program(command, journal);
    if (run.exit_code != 0)
        driver.fail("hledger " + joined(arguments) + " failed: " + run.errors);
    return run.output;
}

/// What hledger opens the next year with, by the cards that the program keeps: an account of the journal for its
/// card, a customer or supplier for its own and added to its control account's.
Balances hledger_openings(Driver& driver, const std::string& journal, const std::string& result,
                          const std::string& profit_and_loss) {
    const std::filesystem::path path = source_path(journal);
    if (!std::filesystem::exists(path))
        driver.fail("there is no journal " + path.string());
    std::string entries = read_file(path);
    entries += "\n" + run_hledger(driver, {"close", "--close", "--close-acct=" + result, profit_and_loss}, entries);
    const std::string opening = run_hledger(driver, {"close", "--open", "--explicit"}, entries);
    Balances balances;
    std::istringstream lines(opening);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() != ' ')
            continue; // the transaction's date and description
        // The account, then two spaces at least before the amount and its assertion.
        const std::size_t start = line.find_first_not_of(' ');
        const std::size_t gap = line.find("  ", start);
        const std::string account = line.substr(start, gap - start);
        const std::vector<std::string> figures = words_of(gap == std::string::npos ? "" : line.substr(gap));
        Amount amount{};
        if (figures.empty() || DNFromText(2, Rounding::HalfUp, figures[0], amount).failed())
            driver.fail("hledger gives a posting that is not an account and an amount: " + line);
        if (account.starts_with("equity:")) {
            if (!amount.is_zero())
                driver.fail("hledger's opening does not balance: " + line);
            continue;
        }
        const std::size_t colon = account.find(':');
        const std::vector<std::string> cards = colon == std::string::npos
                                                   ? std::vector{account}
                                                   : std::vector{account.substr(0, colon), account.substr(colon + 1)};
        for (const std::string& card : cards)
            (void)DNAdd(ScaleRule::Larger, Rounding::HalfUp, amount, balances[card]);
    }
    return balances;
}

const Verb expect_opening_balances(
    "expect opening balances", "equal hledger close JOURNAL RESULT PROFIT-AND-LOSS",
    [](Workstation& station, const Words& words) {
        Driver& driver = station.driver();
        if (words[0] != "equal" || words[1] != "hledger" || words[2] != "close")
            driver.fail("write: expect opening balances equal hledger close JOURNAL RESULT PROFIT-AND-LOSS");
        const Balances expected = hledger_openings(driver, words[3], words[4], words[5]);
        const Balances opened = card_balances(driver, 0);
        Balances codes = opened;
        codes.insert(expected.begin(), expected.end());
        std::string differences;
        const Amount none{};
        for (const auto& [code, unused] : codes) {
            const auto program = opened.find(code);
            const auto hledger = expected.find(code);
            const Amount& program_balance = program == opened.end() ? none : program->second;
            const Amount& hledger_balance = hledger == expected.end() ? none : hledger->second;
            if (program_balance == hledger_balance)
                continue;
            differences += "\n  " + to_utf8(code) + ": the program opens " + shown(program_balance) + ", hledger " +
                           shown(hledger_balance);
        }
        if (!differences.empty())
            driver.fail("the opening balances differ from hledger's close of " + words[3] + ":" + differences);
    });

} // namespace
