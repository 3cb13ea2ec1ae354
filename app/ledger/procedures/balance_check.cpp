// The balance check: every card's totals rebuilt from its base slots and the journal rows filed under its code, the
// control accounts' from their customers' or suppliers' rows, and the customers' VAT lists from the VAT rows that
// name them. A definitive run writes back what differs.
#include "app/ledger/procedures/balance_rows.h"
#include "app/ledger/procedures/balances.h"
#include "app/print/print_front.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/rounding.h"
#include "resources/ledger/procedures.h"

#include <set>

namespace {

/// The workstation's preference that the check also rebuilds the opening amounts.
constexpr std::uint16_t check_openings_preference = 0x2000;

// The VAT lists of one customer or supplier while they are being rebuilt. They start from the
// carried-forward blocks and grow as rows are read, under whichever account a row turns up; id is
// the card they are compared with at the end.
struct VatListWork {
    RecordId id = 0;
    std::array<VatListTotals, 2> computed{};
};

// Both arrays are indexed by year mark, 0 for the current year and 1 for the previous one. An
// opening is one signed amount, debits less credits, while the totals keep the two sides apart.
struct Rebuilt {
    std::array<ProgressiveTotals, 2> totals{};
    std::array<Amount, 2> openings{};
};

/// Whether a year's stored totals differ from those rebuilt.
bool totals_differ(const YearTotals& stored, const ProgressiveTotals& rebuilt) {
    // Debit and credit decide. The balance follows from them, and neither it nor the day of the
    // latest row makes a difference by itself.
    return stored.latest.debit != rebuilt.debit || stored.latest.credit != rebuilt.credit;
}

/// The journal rows filed by account, read in one pass: the cards are asked for in the order of their codes, and
/// each gets its rows in the order of the index, which compares the codes byte by byte, as they stand. A code asked
/// for out of order is looked for anew.
class FiledRows {
public:
    // Merges two ascending sequences, the codes asked for and the filed rows, so a whole run over
    // the cards reads the index once. An error from take ends the walk and is returned.
    template <class Take>
    ErrorCode each_of(const Text<10>& code, Take take) {
        const std::string_view wanted = code.view();
        // An equal code also starts a new scan, because its rows have already been passed. After
        // the last customer or supplier, say C900, a first account A100 lies behind the scan and
        // restarts it in the same way.
        if (!scan_ || wanted <= asked_.view()) {
            scan_.emplace(JournalRowKey::by_account);
            scan_->from(JournalRowKey::by_account(code));
            row_ = scan_->next();
        }
        asked_ = code;
        while (row_ != nullptr) {
            // A row is filed once under its debit account and once under its credit account; the
            // filing number tells which of the two codes to compare.
            const FilingSide side = scan_->filing() == 0 ? FilingSide::Debit : FilingSide::Credit;
            const std::string_view filed = side == FilingSide::Debit ? row_->debit.view() : row_->credit.view();
            // The row stays in row_ for a later code. Asking for B when the next row is filed
            // under D ends here, and a following call for D begins with that very row.
            if (filed > wanted)
                break;
            if (filed == wanted)
                TRY(take(*row_, side));
            // Rows filed under a lower code, one that no card asked for, are also passed here
            // without being taken.
            row_ = scan_->next();
        }
        // A null row means either the end of the index or a failed read; the status tells them
        // apart.
        return scan_->status();
    }

private:
    std::optional<db::Scan<DBRNRow>> scan_;
    DBRNRow* row_ = nullptr;
    Text<10> asked_;
};

// Holds what the four checks hand to one another. The pass over customers and suppliers fills
// control_ for the control accounts, and together with the pass over accounts fills vat_lists_.
// The rules and the run are kept by reference and must outlive the object.
class BalanceCheck {
public:
    BalanceCheck(const CompanyRules& rules, const BalanceCheckRun& run) : rules_(rules), run_(run) {}

    ErrorCode run();

private:
    ErrorCode check_parties();
    ErrorCode check_control_accounts();
    ErrorCode check_accounts();
    ErrorCode check_vat_lists();
    template <class Card>
    ErrorCode check_card(Card& card, RecordId id, const Text<10>& code, bool is_party, int position);

    ErrorCode rebuild(const Text<10>& code, std::span<const YearTotals, 2> stored, bool is_party, int position,
                      Rebuilt& rebuilt);
    void add_opening(const DBRNRow& row, FilingSide side, const EntryFacts* entry, int year_mark, Rebuilt& rebuilt);
    ErrorCode add_to_vat_list(const DBRNRow& row, const EntryFacts& entry);
    VatListWork* vat_list_of(const Text<6>& code, const DBCFRecord* known, RecordId id);

    /// Whether the year's opening amounts are rebuilt: a take-over in that year took rows of the opening away.
    bool rebuilds_openings(int year_mark) const {
        // Each year has its own take-over day, so the openings of one year may be rebuilt while
        // those of the other are left alone.
        const DayNumber taken_over =
            year_mark == 1 ? status_.balances_taken_over_previous_year : status_.balances_taken_over;
        return run_.checks_openings && !taken_over.is_set();
    }
    /// Tells the caller of a differing card; false once the caller wants no more.
    bool tell(std::string_view code, std::span<const YearTotals, 2> stored, const Rebuilt& rebuilt);
    bool differs(std::span<const YearTotals, 2> stored, std::span<const Amount, 2> openings,
                 const Rebuilt& rebuilt) const;
    void take(std::span<YearTotals, 2> stored, std::span<Amount, 2> openings, const Rebuilt& rebuilt) const;
    // A run without a step function goes on to the end.
    bool step() { return !run_.step || run_.step(); }

    const CompanyRules& rules_;
    const BalanceCheckRun& run_;
    SystemStatus status_{};
    CompanyFixedData fixed_{};
    JournalFacts facts_;
    // First index the year mark, second the control-account position less one.
    std::array<ControlAccumulators, 2> control_{};
    // Codes that check_accounts must pass over, as check_control_accounts deals with them.
    std::set<std::string> control_codes_;
    // Keyed by the code as it stands; a code with no card is not kept here.
    std::map<std::string, VatListWork> vat_lists_;
    FiledRows filed_rows_;
    int differing_ = 0;
    // Set when the caller refuses to go on, from step or from a reported difference. It is not an
    // error: the loops end and the later checks are skipped.
    bool stopped_ = false;
};

// Returns the number of differences found, or the first error. An error leaves before the commit;
// a stop by the caller does not, so in a definitive run the cards written until then are
// committed.
ErrorCode BalanceCheck::run() {
    std::optional<db::Transaction> transaction;
    if (run_.definitive)
        transaction.emplace();
    TRY(db::read(status_, db::current_company()));
    TRY(db::read(fixed_, db::current_company()));
    // Must come before any row is read: from then on a number that is not in the table counts as a
    // missing entry, without a search.
    TRY(facts_.read_all_entries());
    for (int position = 1; position <= control_positions; ++position)
        if (const Text<10> code = fixed_control_account(fixed_, position); !code.trimmed().empty())
            control_codes_.emplace(code.view());

    // The order matters. The control accounts need the sums gathered from all their customers and
    // suppliers, and the VAT lists are complete only after the rows under the ordinary accounts
    // have been read too.
    TRY(check_parties());
    if (!stopped_)
        TRY(check_control_accounts());
    if (!stopped_)
        TRY(check_accounts());
    if (!stopped_)
        TRY(check_vat_lists());
    if (transaction)
        TRY(transaction->commit());
    return differing_;
}

// Starts each year from the rounded carried-forward slot and adds the rows filed under the code.
// With 100.00 carried forward in debit, a debit row of 50.00 and a credit row of 30.00, the totals
// come to 150.00 and 30.00, balance 120.00. The same pass feeds the control accumulators and the
// VAT lists, so it has to run for every card, differing or not.
ErrorCode BalanceCheck::rebuild(const Text<10>& code, std::span<const YearTotals, 2> stored, bool is_party,
                                int position, Rebuilt& rebuilt) {
    for (int mark = 0; mark < 2; ++mark)
        rebuilt.totals[mark] = rounded_slot(rules_, stored[mark].carried_forward, mark);
    rebuilt.openings = {};
    return filed_rows_.each_of(code, [&](const DBRNRow& row, FilingSide side) -> ErrorCode {
        // The mark indexes two-element arrays, so rows marked with any other year are left out.
        const int mark = row.year_mark.get();
        if (mark != 0 && mark != 1)
            return ok;
        // Only customers and suppliers with a position from 1 to 10 feed a control account;
        // position 3 adds to element 2. For the rest the pointer is null and the row goes to the
        // card alone.
        SlotAccumulator* control =
            is_party && position >= 1 && position <= control_positions ? &control_[mark][position - 1] : nullptr;
        add_row_to_slot(rules_, row, side, rebuilt.totals[mark], control, mark);
        const EntryFacts* entry = facts_.entry(row.head.master);
        add_opening(row, side, entry, mark, rebuilt);
        // True only when the entry was found, which is what allows the dereference below.
        if (counts_in_vat_list(row, entry, is_party))
            TRY(add_to_vat_list(row, *entry));
        return ok;
    });
}

void BalanceCheck::add_opening(const DBRNRow& row, FilingSide side, const EntryFacts* entry, int year_mark,
                               Rebuilt& rebuilt) {
    // A blank opening causal has to be refused first, or it would match the entries that carry no
    // causal. Only rows of entries with the company's opening causal go on.
    if (!rebuilds_openings(year_mark) || entry == nullptr || fixed_.opening_causal.trimmed().empty() ||
        entry->causal != fixed_.opening_causal)
        return;
    const int decimals = decimals_of_mark(rules_, year_mark);
    Amount& opening = rebuilt.openings[year_mark];
    // Debits raise the opening and credits lower it: a debit of 500.00 followed by a credit of
    // 200.00 leaves 300.00.
    opening = side == FilingSide::Debit ? rounded_sum(decimals, opening, row.debit_amount)
                                        : rounded_difference(decimals, opening, row.credit_amount);
}

// Finds or starts the lists of a code. A caller that already holds the card passes it with its id
// and spares the search; with a null card the code is looked up. Both are ignored if the code has
// its lists already. Null means that no card was found.
VatListWork* BalanceCheck::vat_list_of(const Text<6>& code, const DBCFRecord* known, RecordId id) {
    auto [place, added] = vat_lists_.try_emplace(std::string(code.view()));
    if (added) {
        DBCFRecord party;
        if (known == nullptr) {
            id = db::value_or_reported(db::find(party, PartyKey::by_code, code));
            if (id == 0) {
                // The place was made before the search, so it is removed again; otherwise
                // check_vat_lists would try to read a card with id 0.
                vat_lists_.erase(place);
                return nullptr;
            }
            known = &party;
        }
        place->second.id = id;
        // The rows are added on top of the carried-forward blocks, as in the totals of the cards.
        for (std::size_t block = 0; block < 2; ++block)
            place->second.computed[block] = known->vat_lists[block].carried_forward;
    }
    return &place->second;
}

// A row naming a code without a card is passed over and the check goes on.
ErrorCode BalanceCheck::add_to_vat_list(const DBRNRow& row, const EntryFacts& entry) {
    if (VatListWork* work = vat_list_of(row.party, nullptr, 0))
        add_row_to_vat_lists(rules_, status_.vat_year.get(), row, entry, facts_, work->computed);
    return ok;
}

bool BalanceCheck::differs(std::span<const YearTotals, 2> stored, std::span<const Amount, 2> openings,
                           const Rebuilt& rebuilt) const {
    for (int mark = 0; mark < 2; ++mark) {
        if (totals_differ(stored[mark], rebuilt.totals[mark]))
            return true;
        // Openings that are not rebuilt stay at zero in rebuilt, so comparing them would report
        // every card that has an opening.
        if (rebuilds_openings(mark) && openings[mark] != rebuilt.openings[mark])
            return true;
    }
    return false;
}

// Replaces the latest totals and leaves the carried-forward slots as they are, since these are the
// base from which the next check starts.
void BalanceCheck::take(std::span<YearTotals, 2> stored, std::span<Amount, 2> openings, const Rebuilt& rebuilt) const {
    for (int mark = 0; mark < 2; ++mark) {
        stored[mark].latest = rebuilt.totals[mark];
        if (rebuilds_openings(mark))
            openings[mark] = rebuilt.openings[mark];
    }
}

// Counts the difference even when no function listens. The record passed on points into local
// arrays and into the caller's card, so it is good only during the call.
bool BalanceCheck::tell(std::string_view code, std::span<const YearTotals, 2> stored, const Rebuilt& rebuilt) {
    ++differing_;
    // The latest slots sit inside larger records; copying them side by side gives the listener a
    // plain array indexed by year mark.
    const ProgressiveTotals before[2] = {stored[0].latest, stored[1].latest};
    const BalanceDifference difference{.code = code, .stored = before, .computed = rebuilt.totals.data()};
    if (run_.differs && !run_.differs(difference))
        stopped_ = true;
    return !stopped_;
}

/// Rebuilds a customer's, supplier's or account's card from its rows; one that differs is told of and, by a definitive
/// run, written back. A caller that wants no more stops the check.
template <class Card>
ErrorCode BalanceCheck::check_card(Card& card, RecordId id, const Text<10>& code, bool is_party, int position) {
    Rebuilt rebuilt;
    TRY(rebuild(code, card.totals, is_party, position, rebuilt));
    // The card keeps each opening inside a larger record, while differs and take work on a plain
    // pair, so the values are copied out here and back after take.
    std::array<Amount, 2> openings = {card.openings[0].opening, card.openings[1].opening};
    if (!differs(card.totals, openings, rebuilt))
        return ok;
    // Told before take, so that the listener still sees the stored totals. The answer is left in
    // stopped_ for the calling loop: a definitive run writes this card even if the caller stops at
    // it.
    tell(code.trimmed(), card.totals, rebuilt);
    if (run_.definitive) {
        take(card.totals, openings, rebuilt);
        card.openings[0].opening = openings[0];
        card.openings[1].opening = openings[1];
        TRY(db::put(card, id));
    }
    return ok;
}

// Walks the cards by code, which lets FiledRows go forward through the rows instead of searching
// for each card.
ErrorCode BalanceCheck::check_parties() {
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    for (DBCFRecord& party : parties) {
        if (!step()) {
            stopped_ = true;
            break;
        }
        // Enters the card's VAT lists before its rows are read, so that a card without any VAT row
        // is compared too and a stale list shows up. The card at hand also spares a later search.
        const RecordId id = parties.id();
        (void)vat_list_of(party.code, &party, id);
        // The code is widened to the length of an account code, the form under which the rows are
        // filed.
        TRY(check_card(party, id, Text<10>(party.code.view()), true, control_account_position(party)));
        if (stopped_)
            break;
    }
    return parties.status();
}

// Rebuilds each control account from its own carried-forward slot plus the sums gathered in
// check_parties, without reading rows. Blank positions and codes without an account are skipped.
ErrorCode BalanceCheck::check_control_accounts() {
    for (int position = 1; position <= control_positions && !stopped_; ++position) {
        const Text<10> code = fixed_control_account(fixed_, position);
        if (code.trimmed().empty())
            continue;
        DBSKRecord account;
        const RecordId id = TRY_VALUE(db::find(account, AccountKey::by_code, code));
        if (id == 0)
            continue;
        Rebuilt rebuilt;
        for (int mark = 0; mark < 2; ++mark) {
            rebuilt.totals[mark] = rounded_slot(rules_, account.totals[mark].carried_forward, mark);
            add_accumulator_to_slot(control_[mark][position - 1], rebuilt.totals[mark], decimals_of_mark(rules_, mark));
        }
        // The opening of a customer or supplier is its own: its control account keeps what it has.
        if (!totals_differ(account.totals[0], rebuilt.totals[0]) &&
            !totals_differ(account.totals[1], rebuilt.totals[1]))
            continue;
        // As in check_card, the account is written even when the caller asks to stop at it.
        const bool goes_on = tell(code.trimmed(), account.totals, rebuilt);
        if (run_.definitive) {
            for (int mark = 0; mark < 2; ++mark)
                account.totals[mark].latest = rebuilt.totals[mark];
            TRY(db::put(account, id));
        }
        if (!goes_on)
            break;
    }
    return ok;
}

// Checks the sub-accounts that are no control accounts. A control account takes its movement from
// the rows of its customers or suppliers, so rebuilding it from rows under its own code would
// report false differences.
ErrorCode BalanceCheck::check_accounts() {
    db::Scan<DBSKRecord> accounts(AccountKey::by_code);
    for (DBSKRecord& account : accounts) {
        if (!step()) {
            stopped_ = true;
            break;
        }
        if (account.level.get() != AccountLevel::SubAccount ||
            control_codes_.contains(std::string(account.code.view())))
            continue;
        // Not a customer or supplier and without a position, so nothing goes to the accumulators,
        // while VAT rows found here are added to the lists of the party they name.
        TRY(check_card(account, accounts.id(), account.code, false, 0));
        if (stopped_)
            break;
    }
    return accounts.status();
}

// Compares and, by a definitive run, writes the lists gathered during the earlier passes; it has
// to come last.
ErrorCode BalanceCheck::check_vat_lists() {
    for (const auto& [code, work] : vat_lists_) {
        if (!step()) {
            stopped_ = true;
            break;
        }
        DBCFRecord party;
        // Read afresh because check_parties may have written new totals to this card; putting back
        // an older copy would undo them.
        TRY(db::read(party, work.id));
        if (party.vat_lists[0].latest == work.computed[0] && party.vat_lists[1].latest == work.computed[1])
            continue;
        ++differing_;
        // Carries no totals, just the mark that the VAT lists differ; difference_band returns
        // before it would look at them.
        const BalanceDifference difference{.code = party.code.trimmed(), .vat_lists = true};
        const bool goes_on = !run_.differs || run_.differs(difference);
        if (run_.definitive) {
            for (std::size_t block = 0; block < 2; ++block)
                party.vat_lists[block].latest = work.computed[block];
            TRY(db::put(party, work.id));
        }
        if (!goes_on) {
            stopped_ = true;
            break;
        }
    }
    return ok;
}

// Differences are computed less stored: 100.00 stored and 120.00 computed print as 20.00, the
// reverse as -20.00.
void fill_year(const ProgressiveTotals& stored, const ProgressiveTotals& computed, int decimals, Amount& stored_debit,
               Amount& stored_credit, Amount& computed_debit, Amount& computed_credit, Amount& debit_difference,
               Amount& credit_difference) {
    stored_debit = stored.debit;
    stored_credit = stored.credit;
    computed_debit = computed.debit;
    computed_credit = computed.credit;
    debit_difference = rounded_difference(decimals, computed.debit, stored.debit);
    credit_difference = rounded_difference(decimals, computed.credit, stored.credit);
}

// One printed line for each difference. A VAT list shows its code and an asterisk, without
// amounts; a card shows both years, each rounded by its own currency.
bands::livs::Rovs difference_band(const CompanyRules& rules, const BalanceDifference& difference) {
    bands::livs::Rovs band{};
    band.code = difference.code;
    if (difference.vat_lists) {
        band.marker = "*";
        return band;
    }
    band.year = "Corrente";
    band.previous_year = "Precedente";
    fill_year(difference.stored[0], difference.computed[0], decimals_of_mark(rules, 0), band.stored_debit,
              band.stored_credit, band.computed_debit, band.computed_credit, band.debit_difference,
              band.credit_difference);
    fill_year(difference.stored[1], difference.computed[1], decimals_of_mark(rules, 1), band.previous_stored_debit,
              band.previous_stored_credit, band.previous_computed_debit, band.previous_computed_credit,
              band.previous_debit_difference, band.previous_credit_difference);
    return band;
}

} // namespace

// On success the value is the number of differences, not of cards: a customer whose totals and VAT
// lists both differ counts twice.
ErrorCode rebuild_balances(const CompanyRules& rules, const BalanceCheckRun& run) {
    BalanceCheck check(rules, run);
    return check.run();
}

void check_balances(const BalanceCheckData& options) {
    const bool definitive = options.tist.get() == 2;
    // These counts size the progress bar. Customers and suppliers count twice because both
    // check_parties and check_vat_lists step through them: 300 accounts and 1000 parties make 2300
    // steps. A negative count is taken as 0.
    const std::int32_t accounts = std::max(0, db::count(DBSKRecord::archive_code).value());
    const std::int32_t parties = std::max(0, db::count(DBCFRecord::archive_code).value());
    const std::uint32_t mode = definitive ? journal_definitive : 0;

    // Refused or cancelled in the dialog, the check leaves no trace; a print that cannot begin is journalled.
    ReportPrint print({.report = "VERS"_cc, .layout = "LIVS"_cc, .total = accounts + 2 * parties});
    if (!print.started()) {
        if (print.outcome() == PrintOutcome::Failed) {
            QRMAdd2Journal("VERS"_cc, journal_start | mode, -1);
            QRMAdd2Journal("VERS"_cc, journal_end | mode, -1, 0, static_cast<std::int32_t>(print.outcome()));
        }
        return;
    }
    QRMAdd2Journal("VERS"_cc, journal_start | mode, -1);
    print.header();
    const CompanyRules rules = company_rules();
    std::int32_t examined = 0;
    // The two functions capture print, rules and the counter by reference; all of them live until
    // the check returns. A band that cannot be printed or a cancelled print stops the check.
    BalanceCheckRun run{
        .definitive = definitive,
        .checks_openings = (program_prefs().client_flags.get() & check_openings_preference) != 0,
        .differs =
            [&](const BalanceDifference& difference) {
                return print.band("ROVS"_cc, bands::livs::Rovs(difference_band(rules, difference)));
            },
        .step =
            [&] {
                print.progress(++examined);
                return !print.cancelled();
            },
    };
    const ErrorCode result = rebuild_balances(rules, run);
    // The closing band depends on the count, one for differences found and another for none; a
    // failed check prints neither.
    if (result.failed())
        report_error(result, "VERS"_cc);
    else
        (void)print.print(result.value() > 0 ? "FOVS"_cc : "NOVS"_cc);
    (void)print.finish();
    if (definitive)
        (void)QRMUpdate_Local_Systatus(session().status);
    // The count is held at 0 or above, while the last argument keeps the result's value as it
    // came.
    QRMAdd2Journal("VERS"_cc, journal_end | mode, -1, std::max(0, result.value()), result.value());
}
