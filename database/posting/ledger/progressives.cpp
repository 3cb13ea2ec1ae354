/*
 * Keeps debit, credit and balance totals consistent while a party's figures move in or out of its
 * control account, and finds out whether a key still has figures in some company. Both moves share
 * one path that works year by year on the latest and carried-forward groups, then derives each
 * balance again.
 */
#include "database/posting/ledger/progressives.h"

#include "database/database.h"
#include "records/ledger/dbpa.h"

#include <cstring>

namespace db {

namespace {

bool has_figures(const ProgressiveTotals& totals) {
    // Debit 100 against credit 100 leaves balance 0 yet still counts as figures.
    return !totals.debit.is_zero() || !totals.credit.is_zero() || !totals.balance.is_zero();
}

ErrorCode balance(ProgressiveTotals& totals) {
    totals.balance = totals.debit;
    return DNSubtract(ScaleRule::Larger, Rounding::Cut, totals.credit, totals.balance);
}

enum class Direction { Take, Add };

// The account's balance is recomputed, not moved: taking 100 debit and 50 credit from 500 and 200
// leaves 400 and 150, so 250. A failure midway leaves the account partly changed.
ErrorCode move(const ProgressiveTotals& party, ProgressiveTotals& account, Direction direction) {
    const auto apply = direction == Direction::Add ? DNAdd : DNSubtract;
    TRY(apply(ScaleRule::Larger, Rounding::Cut, party.debit, account.debit));
    TRY(apply(ScaleRule::Larger, Rounding::Cut, party.credit, account.credit));
    // The later date wins in both directions, so taking figures out never moves it back.
    if (party.date > account.date)
        account.date = party.date;
    return balance(account);
}

ErrorCode move(std::span<const YearTotals> party, std::span<YearTotals> account, Direction direction) {
    // Years beyond the shorter span stay untouched.
    for (std::size_t year = 0; year < party.size() && year < account.size(); ++year) {
        TRY(move(party[year].latest, account[year].latest, direction));
        TRY(move(party[year].carried_forward, account[year].carried_forward, direction));
    }
    return ok;
}

} // namespace

ErrorCode balance_years(std::span<YearTotals> years) {
    for (YearTotals& year : years) {
        TRY(balance(year.latest));
        TRY(balance(year.carried_forward));
    }
    return ok;
}

bool has_figures(std::span<const YearTotals> years) {
    for (const YearTotals& year : years)
        if (has_figures(year.latest) || has_figures(year.carried_forward))
            return true;
    return false;
}

ErrorCode take_figures(std::span<const YearTotals> party, std::span<YearTotals> account) {
    return move(party, account, Direction::Take);
}

ErrorCode add_figures(std::span<const YearTotals> party, std::span<YearTotals> account) {
    return move(party, account, Direction::Add);
}

ErrorCode figures_in_any_company(FourCharCode archive, ByteView code_key, std::size_t totals_offset) {
    // Each company keeps its own open items, so this lists every company that shares the store, each once.
    std::vector<int> companies;
    TRY(companies_seeing(archive, DBPARecord::archive_code, companies));
    for (const int company : companies) {
        ByteScan records(archive, 1, code_key, Warehouse::Reference, company);
        // Holds the record only up to the end of its two years of totals.
        ByteVector record(totals_offset + 2 * sizeof(YearTotals));
        bool found = false;
        while (!found && records.next(record)) {
            YearTotals totals[2];
            std::memcpy(totals, record.data() + totals_offset, sizeof totals);
            found = has_figures(totals);
        }
        // A failed read also ends the loop, so the status must be checked before concluding that
        // nothing was found.
        TRY(records.status());
        if (found)
            return 1;
    }
    return 0;
}

} // namespace db
