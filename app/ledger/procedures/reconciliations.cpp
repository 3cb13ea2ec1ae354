/*
 * Compares the card balance of each customer or supplier that has open items with the sum of those
 * items, prints the differences and, in a definitive run, writes one journal entry for each.
 * collect_reconciliations scans the items and feeds them to Walk, which settles one party at a
 * time and fills the list of differences. The report and the entries both work from that list. The
 * entries are written only after a completed print, all in one transaction.
 */
#include "app/ledger/procedures/reconciliations.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/account_movements.h"
#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/procedures/accounting_resets.h"
#include "app/print/print_front.h"
#include "app/print/print_state.h"
#include "app/shell/archive_desc.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "records/tables/tbcc.h"
#include "resources/archives/rules.h"
#include "resources/ledger/year_resets.h"

#include <optional>

namespace {

constexpr FourCharCode report_code = "RICC"_cc;

// Any code that does not begin with F is treated as a customer's.
bool is_supplier(const Text<6>& code) { return code.view().starts_with('F'); }

/// Debit less credit of the working year's totals, with the previous year's balance when the company carries it.
Amount card_balance(const CompanyRules& rules, const SystemStatus& status, const DBCFRecord& party) {
    // Index 0 holds the current year's totals and index 1 the previous year's.
    const int mark = rules.selected_year == FiscalYear::Previous ? 1 : 0;
    // This is a copy, so adding the previous year's balance leaves the party's record unchanged.
    ProgressiveTotals totals = party.totals[mark].latest;
    if (carries_previous_year(status, rules.selected_year))
        add_previous_year_balance(rules, party.totals[1], totals);
    Amount balance = totals.debit;
    // A debit of 500 and a credit of 300 give 200, so a party with more credit than debit has a
    // negative balance.
    subtract_amount_of_year(rules, totals.credit, balance, rules.selected_year);
    return balance;
}

// The order of calls is begin, add for each item, then conclude. begin concludes the party before
// it, but the last one needs a call from outside. The rules, the status and the list are held by
// reference and must outlive the walk.
class Walk {
public:
    Walk(const CompanyRules& rules, const SystemStatus& status, std::vector<Reconciliation>& differences)
        : rules_(rules), status_(status), differences_(differences) {}

    /// The party of the next item; false when it cannot be read, and its items are passed over.
    ErrorOr<bool> begin(const Text<6>& code) {
        // The previous party is settled first, because the next two lines wipe its record and its
        // sum.
        conclude();
        party_.reset();
        sum_ = Amount();
        DBCFRecord party;
        const ErrorCode found = db::required(db::find(party, PartyKey::by_code, code));
        if (found.failed())
            return found;
        // Set only after a successful read. Until then party_ is empty, which is how add and
        // conclude know to pass over a party that could not be read.
        party_ = party;
        return true;
    }

    void add(const DBPARecord& item) {
        if (!party_)
            return;
        // The balance is a pair of amounts, and the half in the selected year's currency is the
        // one that can be compared with the card.
        const Amount& balance = half_of(item.balance, get_selected_year_currency(rules_));
        // The card is debit less credit, so a supplier's items count as negative: an open item of
        // 100 adds -100, which agrees with a card credited with 100.
        if (is_supplier(item.party))
            subtract_amount_of_year(rules_, balance, sum_, rules_.selected_year);
        else
            add_amount_of_year(rules_, balance, sum_, rules_.selected_year);
    }

    void conclude() {
        if (!party_)
            return;
        const Amount card = card_balance(rules_, status_, *party_);
        if (card != sum_) {
            // The difference is card less items: a card of 105 against items of 100 gives 5, and a
            // card of 95 gives -5.
            Amount difference = card;
            subtract_amount_of_year(rules_, sum_, difference, rules_.selected_year);
            // A difference that the year's subtraction brings to zero is not listed.
            if (!difference.is_zero())
                differences_.push_back({.code = party_->code,
                                        .name = party_->name,
                                        .items_balance = sum_,
                                        .card_balance = card,
                                        .difference = difference});
        }
        // Emptying the party makes a second conclude do nothing.
        party_.reset();
    }

private:
    const CompanyRules& rules_;
    const SystemStatus& status_;
    std::vector<Reconciliation>& differences_;
    std::optional<DBCFRecord> party_;
    Amount sum_;
};

} // namespace

ErrorCode collect_reconciliations(const CompanyRules& rules, const SystemStatus& status,
                                  std::vector<Reconciliation>& differences, std::vector<UnreadParty>& unread,
                                  const std::function<bool()>& step) {
    differences.clear();
    unread.clear();
    Walk walk(rules, status, differences);
    Text<6> current;
    // Without this mark, a first item whose party code equals the initial value of current would
    // never reach begin.
    bool started = false;
    // The walk settles a party as soon as the code changes, so it relies on this key to keep each
    // party's items together. Scattered items would be compared with the card in partial sums.
    db::Scan<DBPARecord> items(OpenItemKey::by_document);
    for (const DBPARecord& item : items) {
        // A stop leaves the current party unsettled, and the list holds only the parties finished
        // so far.
        if (step && !step()) {
            (void)items.status();
            return ER_PRINT_CANCELLED;
        }
        if (!started || item.party != current) {
            started = true;
            current = item.party;
            const ErrorOr<bool> read = walk.begin(item.party);
            // An unreadable party does not stop the collection. It is noted once, with the number
            // of its first item, and its other items are passed over.
            if (read.failed())
                unread.push_back({.code = item.party, .item = item.head.number, .error = read.error()});
        }
        walk.add(item);
    }
    // The status is checked before the last party is settled, so a scan that broke off does not
    // report a difference from an incomplete sum.
    TRY(items.status());
    // No further item follows the last party, so nothing else would settle it.
    walk.conclude();
    return ok;
}

// Both accounts must be filled in and exist, and both causals must be filled in, exist and leave
// open items alone. A failed read of an account returns its own error instead of the message about
// missing codes.
ErrorCode check_reconciliation_codes(const CompanyFixedData& fixed) {
    for (const Text<10>* account : {&fixed.rounding_gains_account, &fixed.rounding_losses_account})
        if (account->is_blank() || !TRY_VALUE(db::exists(AccountKey::by_code, *account)))
            return msg::reconciliation_codes_missing;
    for (const Text<4>* causal : {&fixed.rounding_gains_causal, &fixed.rounding_losses_causal}) {
        TBCCRecord record;
        // A causal that moved open items would make or move one with every entry.
        if (causal->is_blank() || !get_tbcc(*causal, &record) ||
            record.open_item_handling.get() != OpenItemHandling::None)
            return msg::reconciliation_codes_missing;
    }
    return ok;
}

ReconciliationEntry reconciliation_entry(const CompanyRules& rules, const CompanyFixedData& fixed,
                                         const Reconciliation& difference, DayNumber day, int sequence) {
    const bool previous_year = rules.selected_year == FiscalYear::Previous;
    // The party's code is widened to the length of an account code, because it takes one side of
    // the row.
    const Text<10> party(difference.code.view());
    ReconciliationEntry entry;
    entry.head.type = EntryType::General;
    entry.head.date = entry.head.document_date = day;
    EntryFlags flags = EntryFlags::General | EntryFlags::ByProcedure;
    if (previous_year)
        flags = flags | EntryFlags::PreviousYear;
    entry.head.flags = flags;
    entry.head.payment_state = PaymentState::Normal;
    entry.head.document_number = Text<10>(std::to_string(sequence));
    // A card below its items is debited, one above them credited.
    if (difference.difference.is_negative()) {
        // With a card of 95 and items of 100 the difference is -5. Debiting the party with 5
        // brings the card to 100.
        entry.head.causal = fixed.rounding_gains_causal;
        entry.row.debit = party;
        entry.row.credit = fixed.rounding_gains_account;
    } else {
        // With a card of 105 and items of 100 the difference is 5. Crediting the party with 5
        // brings the card to 100.
        entry.head.causal = fixed.rounding_losses_causal;
        entry.row.debit = fixed.rounding_losses_account;
        entry.row.credit = party;
    }
    entry.row.date = day;
    // The sides already express the sign, so both amounts are positive and equal and the entry
    // balances.
    entry.row.debit_amount = entry.row.credit_amount = difference.difference.abs();
    entry.row.description = Text<24>("riconciliazione aut.");
    // The row carries the previous year's mark whenever the head does.
    entry.row.flags = previous_year ? EntryRowFlags::General | EntryRowFlags::PreviousYear : EntryRowFlags::General;
    return entry;
}

ErrorCode write_reconciliation_entries(const CompanyRules& rules, const CompanyFixedData& fixed,
                                       const std::vector<Reconciliation>& differences, DayNumber day,
                                       ProcedureEntryFailure& failure) {
    const ArchiveDesc& journal = procedure_journal();
    // If one entry cannot be stored, TRY returns before the commit and none of the entries
    // remains.
    db::Transaction transaction;
    int sequence = 0;
    for (const Reconciliation& difference : differences) {
        // The sequence becomes the document number, so the first entry gets 0.
        const ReconciliationEntry entry = reconciliation_entry(rules, fixed, difference, day, sequence++);
        TRY(store_procedure_entry(journal, entry.head, std::span(&entry.row, 1), failure));
    }
    return transaction.commit();
}

void reconcile_customer_balances(bool definitive, DayNumber day) {
    const CompanyRules rules = company_rules();
    // The day is used only by the entries, so a trial run does not check it.
    if (definitive)
        if (const ErrorCode outside = check_day_in_working_year(rules, day); outside.failed()) {
            (void)show_message_by_code(outside);
            return;
        }
    // These four are declared outside the report's block because the entries still need some of
    // them after the print object is gone.
    CompanyFixedData fixed{};
    SystemStatus status{};
    std::vector<Reconciliation> differences;
    std::vector<UnreadParty> unread;
    {
        // Reads what the comparison needs and tells its own failures, so the caller can simply
        // return when the print has not started.
        const auto prepare = [&] {
            ErrorCode read = db::read(fixed, db::current_company());
            if (read.succeeded())
                read = db::read(status, db::current_company());
            if (read.failed()) {
                report_error(read, report_code);
                return false;
            }
            session().fixed_data = fixed;
            // Missing codes are found before the header is printed, so a definitive run does not
            // print a report whose entries could not be written.
            if (definitive) {
                const ErrorCode codes = check_reconciliation_codes(fixed);
                if (codes.failed()) {
                    (void)show_message_by_code(codes);
                    return false;
                }
            }
            return true;
        };
        // The total is at least 1, even for an empty archive.
        const std::int32_t total = std::max(1, db::count(DBPARecord::archive_code).value());
        ReportPrint print({.report = report_code, .layout = report_code, .total = total, .prepare = prepare});
        if (!print.started())
            return;
        print.header();
        std::int32_t n = 0;
        const ErrorCode collected = collect_reconciliations(rules, status, differences, unread, [&] {
            print.progress(++n);
            return !print.cancelled();
        });
        // Unread parties are reported even when the collection was cancelled or failed.
        for (const UnreadParty& party : unread) {
            const std::string text = TXFormat("riconciliazione - %.6s - %d", party.code.view(), party.item);
            // The log keeps the original error, while the user may see a message in words instead.
            QRMAdd_Internal_Err(report_code, party.error, party.item, text);
            // A party that is not in the archive is said in words; any other failure of the read by its code.
            report_error(party.error == ER_NO_KEY ? ErrorCode(msg::reconciliation_party_missing) : party.error,
                         report_code, text);
        }
        bool printed = collected.succeeded();
        if (collected.failed() && collected != ER_PRINT_CANCELLED)
            report_error(collected, report_code);
        // The loop is skipped after a cancel or failure, and it ends at the first band that does
        // not print.
        for (std::size_t i = 0; printed && i < differences.size(); ++i) {
            const Reconciliation& d = differences[i];
            printed = print.band("RORC"_cc, bands::ricc::Rorc{.code = d.code,
                                                              .name = d.name,
                                                              .items_balance = d.items_balance,
                                                              .card_balance = d.card_balance,
                                                              .difference = d.difference});
        }
        // A run with no differences prints this band in place of the list.
        if (printed && differences.empty())
            printed = print.print("NORC"_cc);
        // finish stands first in the condition, so it is called whatever the other tests say.
        // Entries follow only a completed, fully printed, definitive report with at least one
        // difference.
        if (print.finish() != PrintOutcome::Completed || !printed || !definitive || differences.empty())
            return;
    }
    (void)write_after_print(report_code, msg::reconciliation_not_written, [&](ProcedureEntryFailure& failure) {
        // The entries come from the list that was printed, not from a second collection, so the
        // journal agrees with the paper.
        return write_reconciliation_entries(rules, fixed, differences, day, failure);
    });
}
