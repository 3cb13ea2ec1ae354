// Carrying balances forward: the working year's journal rows up to a day go into the base slots of their cards and
// the entries leave the journal, so that every total stays as it was while old detail goes.
#include "app/ledger/cost_centres/movements_from_entries.h"
#include "app/ledger/procedures/balance_rows.h"
#include "app/ledger/procedures/balances.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/rounding.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/procedures.h"

#include <map>
#include <set>
#include <vector>

namespace {

/// The database's marks of the two phases, for other workstations: cards being updated, entries being deleted.
constexpr std::uint16_t updating_cards_flag = 1;
constexpr std::uint16_t deleting_entries_flag = 2;

/// In the database's error log: a journal row with a blank account, which the take-over passes over.
constexpr ErrorCode row_without_account = -7063;
constexpr std::int32_t row_without_account_detail = -20110;

/// The entries go without their rules: the movement that an entry made goes with it, in the same transaction.
ErrorCode unlink_cost_centre_movement(std::int32_t entry) { return delete_cost_movement_of_entry(entry); }
// Only the lowest bit decides: a stored 3 means yes, a stored 2 means no.
bool manages_cost_centres(const SystemStatus& status) { return (status.uses_cost_centres.get() & 1) != 0; }

/// Whether the take-over reads this row, filed under this code.
bool takes_row(const DBRNRow& row, std::string_view code, DayNumber day, int year_mark) {
    // A blank code passes this test, so the callers deal with it themselves. The year mark keeps
    // out rows of the other year that fall on or before the day.
    return row.date <= day && !code.starts_with('#') && row.year_mark.get() == year_mark;
}

enum class CardKind { Party, Account };

// One card held in memory while its rows are added. `kind` says which of the two records is
// filled, and `id` is what `write` needs to put that record back.
struct Card {
    CardKind kind = CardKind::Account;
    RecordId id = 0;
    DBCFRecord party{};
    DBSKRecord account{};

    // `year_mark` is the index itself: 1 for the previous year, 0 otherwise, as `delete_entries`
    // derives it.
    YearTotals& totals(int year_mark) {
        return kind == CardKind::Party ? party.totals[year_mark] : account.totals[year_mark];
    }
    ErrorCode write() const { return kind == CardKind::Party ? db::put(party, id) : db::put(account, id); }
};

/// Every code of the rows to take over is a customer, a supplier or a sub-account that exists, before anything is
/// written; otherwise the entry that names it.
ErrorCode classify_codes(DayNumber day, int year_mark, TakeOverOutcome& outcome) {
    std::set<std::string> known;
    // A row is met once under its debit code and once under its credit code; `filing()` tells
    // which of the two the scan stands on.
    db::Scan<DBRNRow> rows(JournalRowKey::by_account);
    for (const DBRNRow& row : rows) {
        const Text<10>& code = rows.filing() == 0 ? row.debit : row.credit;
        // Blank codes are let through because `add_rows_to_bases` logs and skips them, so one of
        // them does not refuse the whole run.
        if (!takes_row(row, code.view(), day, year_mark) || code.trimmed().empty() ||
            known.contains(std::string(code.trimmed())))
            continue;
        const AccountCodeKind kind = classify_account_code(code.trimmed());
        // Starts as a failure, so that a code of another kind, for which neither branch looks up a
        // card, ends as unknown.
        ErrorCode found = msg::take_over_code_unknown;
        if (kind == AccountCodeKind::Customer || kind == AccountCodeKind::Supplier) {
            DBCFRecord party;
            found = db::required(db::find(party, PartyKey::by_code, Text<6>(code.trimmed())));
        } else if (kind == AccountCodeKind::SubAccount) {
            DBSKRecord account;
            found = db::required(db::find(account, AccountKey::by_code, code));
        }
        if (found.failed()) {
            // Set for a failed read as well as for a missing card, so that the report can name the
            // entry being examined.
            outcome.faulty_entry = row.head.master;
            return found == ER_NO_KEY ? msg::take_over_card_missing : found;
        }
        known.emplace(code.trimmed());
    }
    // The loop also ends when reading fails; without this status a half-read journal would pass as
    // fully checked.
    return rows.status();
}

// Whatever is not a sub-account is read as a customer or supplier. That holds only because
// `classify_codes` has already refused other kinds, so it must run first.
ErrorCode read_card(const Text<10>& code, Card& card) {
    if (classify_account_code(code.trimmed()) == AccountCodeKind::SubAccount) {
        card.kind = CardKind::Account;
        card.id = TRY_VALUE(db::required(db::find(card.account, AccountKey::by_code, code)));
    } else {
        card.kind = CardKind::Party;
        card.id = TRY_VALUE(db::required(db::find(card.party, PartyKey::by_code, Text<6>(code.trimmed()))));
    }
    return ok;
}

/// What the rows add beside each card's own base: the control accounts' and the customers' VAT lists.
struct TakeOverSums {
    ControlAccumulators control{};
    // Keyed by the party named in the row, which need not be the card being added to; hence kept
    // apart until the row pass has written its cards.
    std::map<std::string, std::array<VatListTotals, 2>> vat_lists;
};

// Relies on the rows arriving grouped by code: a card stays in memory while the code is the same
// and is written when the next one turns up. Codes A, A, B give one write of A at the row of B,
// and one of B after the loop.
ErrorCode add_rows_to_bases(const CompanyRules& rules, const SystemStatus& status, DayNumber day, int year_mark,
                            TakeOverSums& sums, ProgressWindow* progress) {
    JournalFacts facts;
    std::optional<Card> card;
    Text<10> card_code;
    int n = 0;
    db::Scan<DBRNRow> rows(JournalRowKey::by_account);
    for (const DBRNRow& row : rows) {
        // Counted before any row is skipped, to match the total of twice the rows that
        // `carry_balances_forward` announces.
        if (progress)
            progress->step(++n);
        const FilingSide side = rows.filing() == 0 ? FilingSide::Debit : FilingSide::Credit;
        const Text<10>& code = side == FilingSide::Debit ? row.debit : row.credit;
        if (!takes_row(row, code.view(), day, year_mark))
            continue;
        // This side has no card to go to; the row's other side, met under its own code, is still
        // added.
        if (code.trimmed().empty()) {
            QRMAdd_Internal_Err("RIPS"_cc, row_without_account, row_without_account_detail,
                                TXFormat("num. int. %d", row.head.master.get()));
            continue;
        }
        if (!card || code != card_code) {
            if (card)
                TRY(card->write());
            card.emplace();
            card_code = code;
            TRY(read_card(code, *card));
            if (progress)
                progress->set_code_text(code.trimmed());
        }
        // Customers and suppliers also feed the control account of their card; positions count
        // from 1, the array from 0. Sub-accounts have none and leave the pointer null.
        SlotAccumulator* control = nullptr;
        if (card->kind == CardKind::Party) {
            control = &sums.control[control_account_position(card->party) - 1];
        }
        add_row_to_slot(rules, row, side, card->totals(year_mark).carried_forward, control, year_mark);
        const EntryFacts* entry = facts.entry(row.head.master);
        // `*entry` is reached only when this test, given the same pointer, says that the row
        // counts.
        if (counts_in_vat_list(row, entry, card->kind == CardKind::Party)) {
            auto& lists = sums.vat_lists[std::string(row.party.view())];
            add_row_to_vat_lists(rules, status.vat_year.get(), row, *entry, facts, lists);
        }
    }
    TRY(rows.status());
    // No further code turns up to trigger the last card's write, so it happens here. Without rows
    // to take there is no card to write.
    return card ? card->write() : ok;
}

ErrorCode add_to_control_accounts(const CompanyRules& rules, const CompanyFixedData& fixed, int year_mark,
                                  const ControlAccumulators& control) {
    const int decimals = decimals_of_mark(rules, year_mark);
    for (int position = 1; position <= control_positions; ++position) {
        const Text<10> code = fixed_control_account(fixed, position);
        const SlotAccumulator& sum = control[position - 1];
        // Each side is tested, not the difference: 100 debit against 100 credit is still added.
        if (code.trimmed().empty() || (sum.debit.is_zero() && sum.credit.is_zero()))
            continue;
        DBSKRecord account;
        // Read only now, after the row pass: if the control account has rows of its own, an
        // earlier copy would overwrite what they added.
        const RecordId id = TRY_VALUE(db::required(db::find(account, AccountKey::by_code, code)));
        add_accumulator_to_slot(sum, account.totals[year_mark].carried_forward, decimals);
        TRY(db::put(account, id));
    }
    return ok;
}

ErrorCode add_to_vat_list_bases(const CompanyRules& rules, const TakeOverSums& sums) {
    for (const auto& [code, lists] : sums.vat_lists) {
        DBCFRecord party;
        // Not `required`, unlike the other lookups: a missing card gives 0 here instead of ending
        // the run. Reading after the row pass keeps the base which that pass wrote.
        const RecordId id = TRY_VALUE(db::find(party, PartyKey::by_code, Text<6>(code)));
        if (id == 0)
            continue; // a row may name a customer that the rules never let it post to
        for (std::size_t block = 0; block < 2; ++block)
            add_vat_list_totals(rules, lists[block], party.vat_lists[block].carried_forward);
        TRY(db::put(party, id));
    }
    return ok;
}

ErrorCode delete_entries(const SystemStatus& status, DayNumber day, int year_mark, TakeOverOutcome& outcome,
                         ProgressWindow* progress) {
    // The ids are gathered first and the entries deleted after the scan, so that the index does
    // not change while it is being walked.
    std::vector<std::pair<RecordId, std::int32_t>> doomed;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_date);
    for (const DBPNRecord& entry : entries) {
        // The scan runs in date order, so the first later entry ends it.
        if (entry.date > day)
            break;
        const int mark = has(entry.flags.get(), EntryFlags::PreviousYear) ? 1 : 0;
        if (mark == year_mark)
            doomed.emplace_back(entries.id(), entry.head.number);
    }
    TRY(entries.status());
    int n = 0;
    for (const auto& [id, number] : doomed) {
        if (progress)
            progress->step(++n);
        if (manages_cost_centres(status))
            TRY(unlink_cost_centre_movement(number));
        TRY(QRMKillArchFromRecID(DBPNRecord::archive_code, id));
    }
    // Set before the commit, so it means something only when the whole run succeeds.
    outcome.deleted_entries = static_cast<int>(doomed.size());
    return ok;
}

ErrorCode take_over_in_transaction(const CompanyRules& rules, DayNumber day, TakeOverOutcome& outcome,
                                   ProgressWindow* progress) {
    const int year_mark = year_mark_of(rules.selected_year);
    // Each early return below leaves this transaction uncommitted, and with it the cards written
    // so far.
    db::Transaction transaction;
    SystemStatus status;
    CompanyFixedData fixed;
    TRY(db::read(status, db::current_company()));
    TRY(db::read(fixed, db::current_company()));
    TRY(classify_codes(day, year_mark, outcome));

    TakeOverSums sums;
    // The entries may go only after this pass has read their rows. The next two steps read again
    // cards that it may have written, so they must follow it.
    TRY(add_rows_to_bases(rules, status, day, year_mark, sums, progress));
    TRY(add_to_control_accounts(rules, fixed, year_mark, sums.control));
    TRY(add_to_vat_list_bases(rules, sums));
    // Each year keeps its own day, so a run for the previous year leaves the current year's
    // untouched.
    TRY(db::modify<SystemStatus>(db::current_company(), [&](SystemStatus& stored) {
        (year_mark == 1 ? stored.balances_taken_over_previous_year : stored.balances_taken_over) = day;
    }));

    TRY(QRMClearCommonFlag(updating_cards_flag));
    TRY(QRMSetCommonFlag(deleting_entries_flag));
    if (progress) {
        const std::int32_t count = TRY_VALUE(db::count(DBPNRecord::archive_code));
        progress->set_message(program_text("ELPN"_cc));
        progress->set_total(count);
    }
    TRY(delete_entries(status, day, year_mark, outcome, progress));
    TRY(QRMClearCommonFlag(deleting_entries_flag));
    return transaction.commit();
}

/// Both marks go, whatever became of the transaction.
void clear_phase_flags() {
    // A transaction of its own, since the run's has ended by now. Failures are ignored so that the
    // caller still gets the result of the take-over.
    db::Transaction transaction;
    (void)QRMClearCommonFlag(updating_cards_flag);
    (void)QRMClearCommonFlag(deleting_entries_flag);
    (void)transaction.commit();
}

} // namespace

ErrorCode take_over_balances(const CompanyRules& rules, DayNumber day, TakeOverOutcome& outcome,
                             ProgressWindow* progress) {
    outcome = {};
    QRMAdd2Journal("RIPS"_cc, journal_start, day.value());
    ErrorCode result = QRMSetCommonFlag(updating_cards_flag);
    // If the mark cannot be set the take-over is not tried, but the marks are still cleared and
    // the closing journal line is written with the error.
    if (result.succeeded())
        result = take_over_in_transaction(rules, day, outcome, progress);
    clear_phase_flags();
    QRMAdd2Journal("RIPS"_cc, journal_end, day.value(), result.value());
    return result;
}

ErrorCode check_take_over_day(DayNumber day) {
    if (day == DayNumber{})
        return msg::take_over_day_missing;
    SystemStatus status;
    TRY(db::read(status, db::current_company()));
    session().status = status;
    // Both limits include the day itself. With a last closed day of 31 March and open items taken
    // over to 28 February, 28 February passes and 1 March is refused.
    if (day > status.last_closed_day)
        return msg::take_over_after_printed_journal;
    if (day > status.open_items_taken_over)
        return msg::take_over_after_open_items;
    return ok;
}

void carry_balances_forward(const TakeOverOptionsForm& options) {
    if (const ErrorCode refused = check_take_over_day(options.data); refused.failed()) {
        show_message_by_code(refused);
        return;
    }
    // This number only sizes the progress window, so a failed count is ignored.
    std::int32_t rows = 0;
    (void)QRMGetDBStatus(DBRNRow::archive_code, 0, rows);
    ProgressWindow progress;
    if (!progress.start(program_text("RIPS"_cc), 2 * rows))
        return;
    TakeOverOutcome outcome;
    const ErrorCode result = take_over_balances(company_rules(), options.data, outcome, &progress);
    progress.finish(0);
    (void)QRMUpdate_Local_Systatus(session().status);
    // Entry 0 means that no particular row is to blame, and the text stays empty.
    if (result.failed())
        report_error(result, "RIPS"_cc, outcome.faulty_entry ? TXFormat("num. int. %d", outcome.faulty_entry) : "");
}
