/*
 * Picks the open items that are settled or nearly so, prints them and, on a definitive run,
 * removes them, with a write-off entry for each remaining balance when asked.
 * `delete_closed_open_items` drives the work: `collect_closed_items` fills a list, the list is
 * printed, and the same list goes to `remove_closed_items` once the print is complete. No
 * transaction spans the print and the writes, so each item is read again and compared before it
 * goes. The fixed company data are read while the print is being prepared and serve the write-offs
 * later.
 */
#include "app/ledger/procedures/closed_items.h"

#include "app/archives/business_tables.h"
#include "app/ledger/journal/procedure_entries.h"
#include "app/ledger/procedures/accounting_resets.h"
#include "app/print/print_front.h"
#include "app/print/print_state.h"
#include "app/shell/archive_desc.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "resources/ledger/year_resets.h"

#include <algorithm>
#include <limits>

namespace {

constexpr FourCharCode report_code = "ELPA"_cc;

// A non-zero entry number on the head or on one row is enough. The rows must be those of this
// item: the caller reads them first.
bool is_linked(const DBPARecord& item, const std::vector<DBRPRow>& rows) {
    return item.journal_entry.get() != 0 ||
           std::ranges::any_of(rows, [](const DBRPRow& row) { return row.journal_entry.get() != 0; });
}

bool is_supplier(const Text<6>& code) { return code.view().starts_with('F'); }

/// "Fatt." with the document's number from the seventh character and its date from the fifteenth.
Text<24> write_off_description(const DBPARecord& item) {
    // Each replacement swaps equal lengths, so the later positions do not move: the number takes
    // places 6 to 11 and the date 14 to 21, the last of the 22.
    std::string text(22, ' ');
    text.replace(0, 5, "Fatt.");
    const std::string number(item.document_number.view().substr(0, 6));
    text.replace(6, number.size(), number);
    const std::string date = TXFormat("%D", item.document_date);
    text.replace(14, std::min<std::size_t>(8, date.size()), date.substr(0, 8));
    return Text<24>(text);
}

} // namespace

// Both directions must be set up, even if the run turns out to need one, because the check comes
// before the items are known. A failed account lookup returns its own error, not the message.
ErrorCode check_write_off_codes(const CompanyFixedData& fixed) {
    for (const Text<10>* account : {&fixed.allowances_received_account, &fixed.allowances_given_account})
        if (account->is_blank() || !TRY_VALUE(db::exists(AccountKey::by_code, *account)))
            return msg::write_off_codes_missing;
    for (const Text<4>* causal : {&fixed.allowances_received_causal, &fixed.allowances_given_causal})
        if (causal->is_blank() || !get_tbcc(*causal))
            return msg::write_off_codes_missing;
    return ok;
}

ErrorCode collect_closed_items(const CompanyRules& rules, const ClosedItemsRun& run, std::vector<ClosedItem>& items,
                               const std::function<bool()>& step) {
    items.clear();
    const AccountCurrency currency = get_selected_year_currency(rules);
    // The sign of the threshold does not matter: -5 works as 5.
    const Amount threshold = run.threshold.abs();
    db::Scan<DBPARecord> scan(OpenItemKey::by_document);
    if (!run.from.is_blank())
        scan.from(OpenItemKey::by_document(run.from));
    std::vector<DBRPRow> rows;
    for (const DBPARecord& item : scan) {
        // The scan's own status is dropped here, since the caller has to hear of the cancellation.
        if (step && !step()) {
            (void)scan.status();
            return ER_PRINT_CANCELLED;
        }
        // The upper code is itself included; the scan follows the party codes, so the first one
        // beyond it ends the search.
        if (!run.through.is_blank() && item.party.view() > run.through.view())
            break;
        const Amount& balance = half_of(item.balance, currency);
        // The tests on the head come before the rows are read, which spares a read for each item
        // they rule out. With a threshold of 5, balances of 5 and -5 stay in the list and 5.01
        // does not; with 0, only settled items do.
        if (balance.abs() > threshold || item.document_date > run.limit || item.journal_entry.get() != 0)
            continue;
        TRY(db::read_rows(rows, scan.id()));
        if (is_linked(item, rows))
            continue;
        // The whole record is kept, not just its id, so that `remove_closed_items` can compare it
        // with what is stored by then.
        items.push_back({.id = scan.id(), .item = item, .balance = balance});
    }
    return scan.status();
}

std::optional<WriteOffEntry> write_off_entry(const CompanyRules& rules, const CompanyFixedData& fixed,
                                             const ClosedItem& closed, DayNumber day) {
    // A settled item has nothing to write off; the caller deletes it without an entry.
    if (closed.balance.is_zero())
        return std::nullopt;
    const bool previous_year = rules.selected_year == FiscalYear::Previous;
    const Text<10> party(closed.item.party.view());
    WriteOffEntry entry;
    entry.head.type = EntryType::General;
    entry.head.date = entry.head.document_date = day;
    EntryFlags flags = EntryFlags::General | EntryFlags::ByProcedure;
    if (previous_year)
        flags = flags | EntryFlags::PreviousYear;
    entry.head.flags = flags;
    entry.head.payment_state = PaymentState::Normal;
    // What the customer still owes, or what is still owed to the supplier, is given up.
    const bool given = closed.balance.is_positive() != is_supplier(closed.item.party);
    // A customer at +3 gives true against false, so 3 goes to the debit of the allowances given
    // and the credit of the customer. A supplier at +3 gives true against true, so the supplier is
    // debited and the allowances received are credited.
    if (given) {
        entry.head.causal = fixed.allowances_given_causal;
        entry.row.debit = fixed.allowances_given_account;
        entry.row.credit = party;
    } else {
        entry.head.causal = fixed.allowances_received_causal;
        entry.row.debit = party;
        entry.row.credit = fixed.allowances_received_account;
    }
    entry.row.date = day;
    // The sign has already chosen the sides, so both amounts are positive.
    entry.row.debit_amount = entry.row.credit_amount = closed.balance.abs();
    entry.row.description = write_off_description(closed.item);
    entry.row.flags = previous_year ? EntryRowFlags::General | EntryRowFlags::PreviousYear : EntryRowFlags::General;
    return entry;
}

ErrorCode remove_closed_items(const CompanyRules& rules, const CompanyFixedData& fixed, const ClosedItemsRun& run,
                              const std::vector<ClosedItem>& items, ProcedureEntryFailure& failure) {
    const ArchiveDesc& journal = procedure_journal();
    // Every return before the commit abandons the entries and deletions of the earlier items too.
    db::Transaction transaction;
    std::vector<DBRPRow> rows;
    for (const ClosedItem& closed : items) {
        // Another workstation may have moved the item since the print: the print no longer says what goes.
        DBPARecord now;
        TRY(db::read(now, closed.id));
        TRY(db::read_rows(rows, closed.id));
        // The number shows whether the id still holds the same item. The balance is compared in
        // full, not just in the working year's currency, and the rows are read again because a
        // link may have been added to one of them.
        if (now.head.number != closed.item.head.number || now.balance != closed.item.balance || is_linked(now, rows))
            return msg::closed_items_not_written;
        if (run.writes_off)
            if (const std::optional<WriteOffEntry> entry = write_off_entry(rules, fixed, closed, run.entry_day))
                TRY(store_procedure_entry(journal, entry->head, std::span(&entry->row, 1), failure));
        const ErrorCode removed = db::remove<DBPARecord>(closed.id);
        TRY(removed);
        // `record_in_use` passes through TRY, so it needs a test of its own; otherwise the run
        // would commit a write-off for an item that is still there.
        if (removed == record_in_use)
            return ER_RECORD_LOCKED;
    }
    return transaction.commit();
}

namespace {

bands::elpa::Roep item_band(const ClosedItem& closed, AccountCurrency currency) {
    return {
        .number = closed.item.head.number,
        .party = closed.item.party,
        .document_number = closed.item.document_number,
        .document_date = closed.item.document_date,
        .total = half_of(closed.item.total, currency),
        .balance = closed.balance,
    };
}

} // namespace

void delete_closed_open_items(const ClosedItemsRun& wanted) {
    ClosedItemsRun run = wanted;
    if (!run.limit.is_set())
        run.limit = DTToday();
    if (!run.entry_day.is_set())
        run.entry_day = DTToday();
    // A provisional run thus skips the checks of the entry day and of the write-off codes.
    if (!run.definitive)
        run.writes_off = false;
    const CompanyRules rules = company_rules();
    // The write-offs are entries of the working year, on the day given or today.
    if (run.writes_off)
        if (const ErrorCode outside = check_day_in_working_year(rules, run.entry_day); outside.failed()) {
            (void)show_message_by_code(outside);
            return;
        }
    const AccountCurrency currency = get_selected_year_currency(rules);
    CompanyFixedData fixed{};
    std::vector<ClosedItem> items;
    const std::uint32_t mode = (run.definitive ? journal_definitive : 0) | (run.writes_off ? journal_generation : 0);
    // The journal line takes a 32-bit number, so a larger threshold is cut to the limit:
    // 3,000,000,000 is logged as 2,147,483,647. The selection itself uses the full amount.
    const auto threshold = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(DNToInteger(run.threshold), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    {
        // Fills `fixed`, which `remove_closed_items` uses after the print.
        const auto prepare = [&] {
            if (const ErrorCode read = db::read(fixed, db::current_company()); read.failed()) {
                report_error(read, report_code);
                return false;
            }
            session().fixed_data = fixed;
            if (run.writes_off) {
                const ErrorCode codes = check_write_off_codes(fixed);
                if (codes.failed()) {
                    (void)show_message_by_code(codes);
                    return false;
                }
            }
            return true;
        };
        const std::int32_t total = db::progress_total(DBPARecord::archive_code);
        ReportPrint print({.report = report_code, .layout = report_code, .total = total, .prepare = prepare});
        if (!print.started())
            return;
        QRMAdd2Journal(report_code, journal_start | mode, run.limit.value(), threshold, 0);
        print.header(bands::elpa::Hdep{.limit = run.limit, .threshold = run.threshold});
        std::int32_t n = 0;
        const ErrorCode collected = collect_closed_items(rules, run, items, [&] {
            print.progress(++n);
            return !print.cancelled();
        });
        bool printed = collected.succeeded();
        // A cancelled print is the user's choice and is not reported as an error.
        if (collected.failed() && collected != ER_PRINT_CANCELLED)
            report_error(collected, report_code);
        for (std::size_t i = 0; printed && i < items.size(); ++i)
            printed = print.band("ROEP"_cc, item_band(items[i], currency));
        if (printed)
            printed = print.print("FOEP"_cc);
        // Only a print that reached its destination whole may be written.
        if (print.finish() != PrintOutcome::Completed || !printed || !run.definitive || items.empty()) {
            QRMAdd2Journal(report_code, journal_end | mode, run.limit.value(), 0, 0);
            return;
        }
    }
    // Runs after the block above has closed, so the print object is gone before the writing
    // starts.
    const ErrorCode written =
        write_after_print(report_code, msg::closed_items_not_written, [&](ProcedureEntryFailure& failure) {
            return remove_closed_items(rules, fixed, run, items, failure);
        });
    // The closing line carries the number of items removed, or 0 and the error.
    QRMAdd2Journal(report_code, journal_end | mode, run.limit.value(),
                   written.failed() ? 0 : static_cast<std::int32_t>(items.size()),
                   written.failed() ? written.value() : 0);
}
