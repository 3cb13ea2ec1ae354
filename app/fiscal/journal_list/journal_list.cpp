#include "app/fiscal/journal_list/journal_list.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/account_movements.h"
#include "app/fiscal/date_range.h"
#include "app/fiscal/journal_list/flat_file.h"
#include "app/print/print_front.h"
#include "app/print/selection_conditions.h"
#include "app/shell/archive_desc.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/scan.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "records/ledger/cost_centres.h"
#include "resources/fiscal/journal_list.h"

#include <functional>
#include <map>
#include <optional>

namespace {

constexpr FourCharCode report_code = "LIPN"_cc;
constexpr FourCharCode entry_band = "ROPN"_cc;
constexpr FourCharCode debit_band = "RDRN"_cc;
constexpr FourCharCode credit_band = "RARN"_cc;

/// The head mark of the entries that the hidden filter of the list (Ctrl+*) keeps.
constexpr HeadFlags filtered_entry_mark = DBPNRecord::listed_by_filter;
/// The bit that admits the entries whose causal is missing: none of the window's boxes sets it.
constexpr std::uint32_t missing_causal_bit = 1u << 31;

/// Whether the accounts' groups are of costs or revenues, each asked of the chart once a print.
class IncomeStatementAccounts {
public:
    bool operator()(const Text<10>& account) {
        const auto [place, added] = known_.try_emplace(std::string(account.trimmed()), false);
        if (added) {
            const std::optional<AccountNature> nature = get_dbsk_field78(account);
            place->second = nature == AccountNature::Costs || nature == AccountNature::Revenues;
        }
        return place->second;
    }

private:
    std::map<std::string, bool> known_;
};

/// A row's side as the list shows it: the description only of the VAT rows of a VAT document, the taxable and the
/// VAT only of the VAT rows that count in the totals.
DBRNRow shown_side(const DBRNRow& row) {
    DBRNRow shown = row;
    if (has(row.flags, EntryRowFlags::VatDocument) && !has(row.flags, EntryRowFlags::VatRow))
        shown.description = Text<24>();
    if (!has(row.flags, EntryRowFlags::VatRow) || has(row.flags, EntryRowFlags::SkipsVatTotals)) {
        shown.taxable = Amount();
        shown.vat = Amount();
    }
    return shown;
}

enum class Side { Debit, Credit };

/// The row with only the amount of one side: the other side's column of its band stays empty.
DBRNRow one_side(const DBRNRow& row, Side side) {
    DBRNRow one = row;
    if (side == Side::Debit)
        one.credit_amount = Amount();
    else
        one.debit_amount = Amount();
    return one;
}

/// The bit of the type mask that admits each causal, each read from the table once a print.
class CausalTypeBits {
public:
    std::uint32_t operator()(const Text<4>& causal) {
        const auto [place, added] = known_.try_emplace(std::string(causal.trimmed()), missing_causal_bit);
        if (added && !causal.is_blank()) {
            const std::optional<CausalType> type = get_tbcc(causal);
            const int t = type ? static_cast<int>(*type) : 0;
            if (t >= 1 && t <= 31)
                place->second = 1u << (t - 1);
        }
        return place->second;
    }

private:
    std::map<std::string, std::uint32_t> known_;
};

bool causal_matches(const Text<4>& causal, std::string_view wanted) {
    return wanted.empty() || causal.view().starts_with(wanted);
}

class JournalList {
public:
    JournalList(const JournalListSelection& selection, ByteView conditions)
        : selection_(selection), conditions_(conditions), previous_year_(session().fiscal_year == FiscalYear::Previous),
          only_flagged_(ledger_print_filters().only_flagged_entries) {
        wanted_causal_ = selection_.causal.trimmed();
    }

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// ok at the end of the entries, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode print_entries(ReportPrint& print);
    /// Whether the walk in this order has passed its last entry.
    bool past_the_end(const DBPNRecord& entry) const;
    bool selected(const DBPNRecord& entry);

    const JournalListSelection& selection_;
    ByteView conditions_;
    std::string_view wanted_causal_;
    bool previous_year_;
    bool only_flagged_;
    CausalTypeBits causal_types_;
    std::optional<JournalFlatFile> flat_file_;
};

PrintOutcome JournalList::run(const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBPNRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    if (wanted_causal_ == flat_file_causal) {
        wanted_causal_ = {};
        flat_file_.emplace();
        flat_file_->open(program_folder().with_name(flat_file_name));
    }
    print.header();
    const ErrorCode printed = print_entries(print);
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        if (flat_file_)
            flat_file_->discard();
        return PrintOutcome::Failed;
    }
    const PrintOutcome outcome = print.finish();
    if (!flat_file_)
        return outcome;
    // A list that did not end would leave a file that lacks its last entries.
    if (outcome != PrintOutcome::Completed)
        flat_file_->discard();
    else if (flat_file_->finish().failed())
        (void)show_message_by_code(msg::journal_flat_file_not_written);
    return outcome;
}

ErrorCode JournalList::print_entries(ReportPrint& print) {
    const bool by_number = selection_.order == JournalListOrder::ByNumber;
    std::optional<db::Scan<DBPNRecord>> scan;
    if (by_number) {
        scan.emplace(JournalEntryKey::by_number);
        if (selection_.from_number > 0)
            scan->from(JournalEntryKey::by_number(Int32(selection_.from_number)));
    } else {
        scan.emplace(JournalEntryKey::by_date);
        if (selection_.from_date.is_set())
            scan->from(JournalEntryKey::by_date(selection_.from_date));
    }
    IncomeStatementAccounts income_statement;
    std::int32_t counter = 0;
    while (const DBPNRecord* entry = scan->next()) {
        print.progress(++counter);
        if (print.cancelled())
            break;
        if (past_the_end(*entry))
            break;
        if (!selected(*entry))
            continue;
        const ErrorCode printed =
            print_registration_rows(print, *entry, flat_file_ ? &*flat_file_ : nullptr, std::ref(income_statement));
        if (printed.failed()) {
            (void)scan->status();
            return printed;
        }
    }
    TRY(scan->status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool JournalList::past_the_end(const DBPNRecord& entry) const {
    if (selection_.order == JournalListOrder::ByNumber)
        return selection_.to_number != 0 && entry.head.number.get() > selection_.to_number;
    return selection_.to_date.is_set() && entry.date > selection_.to_date;
}

bool JournalList::selected(const DBPNRecord& entry) {
    if (only_flagged_ && !has(entry.head.flags.get(), filtered_entry_mark))
        return false;
    if (!causal_matches(entry.causal, wanted_causal_))
        return false;
    if (!within(entry.head.number.get(), selection_.from_number, selection_.to_number) ||
        !within(entry.date, selection_.from_date, selection_.to_date))
        return false;
    if (has(entry.flags.get(), EntryFlags::PreviousYear) != previous_year_)
        return false;
    if ((causal_types_(entry.causal) & selection_.causal_types) == 0)
        return false;
    return match_record_filter(DBPNRecord::archive_code, bytes_of(entry), conditions_);
}

/// The movement of the cost centres that the entry made: its head, its rows and their total.
ErrorCode print_cost_movement(ReportPrint& print, RecordId entry) {
    DBMCRecord movement;
    const RecordId found = TRY_VALUE(db::find(movement, CostMovementKey::by_journal_entry, Int32(entry)));
    if (found == 0)
        return ok;
    std::vector<DBRBRow> rows;
    TRY(db::read_rows(rows, found));
    print.fill("HDM2"_cc, {});
    if (!print.print("HDM2"_cc) || !print.band("ROMC"_cc, movement))
        return ER_PRINT_CANCELLED;
    for (const DBRBRow& row : rows)
        if (!print.band("RDRB"_cc, row))
            return ER_PRINT_CANCELLED;
    return print.print("TOMC"_cc) ? ok : ER_PRINT_CANCELLED;
}

bool keeps_cost_centres() {
    return (session().status.uses_cost_centres.get() & 1) != 0 && find_archive_desc(DBMCRecord::archive_code);
}

} // namespace

ErrorCode print_registration_rows(ReportPrint& print, const DBPNRecord& entry, JournalFlatFile* flat_file,
                                  const IncomeStatementAccount& income_statement) {
    if (!print.band(entry_band, entry))
        return ER_PRINT_CANCELLED;
    std::vector<DBRNRow> rows;
    TRY(db::read_rows(rows, entry.head.number.get()));
    for (const DBRNRow& row : rows) {
        const DBRNRow shown = shown_side(row);
        const bool debit = !row.debit_amount.is_zero();
        const bool credit = !row.credit_amount.is_zero();
        // The running totals of the footer are the sums of these bands' amounts; each side leaves the other's empty.
        if (debit && !print.band(debit_band, one_side(shown, Side::Debit)))
            return ER_PRINT_CANCELLED;
        if (credit && !print.band(credit_band, one_side(shown, Side::Credit)))
            return ER_PRINT_CANCELLED;
        if (flat_file != nullptr)
            flat_file->write(flat_file_records(entry, row, debit, credit, income_statement));
    }
    return ok;
}

PrintOutcome print_journal_list(const JournalListSelection& selection, ByteView conditions,
                                const std::string& tab_separated_file) {
    return JournalList(selection, conditions).run(tab_separated_file);
}

PrintOutcome print_journal_registration(RecordId id, const std::string& tab_separated_file) {
    ReportPrint print({.report = report_code,
                       .total = 1,
                       .preview_only = tab_separated_file.empty(),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return print.outcome();
    print.header();
    DBPNRecord entry;
    const ErrorCode read = db::read(entry, id);
    if (read.failed() && read != ER_NO_KEY) {
        report_error(read, report_code);
        return PrintOutcome::Failed;
    }
    // An entry that is no longer stored leaves the page with its heading, its footer and the cost centres' part.
    if (read.succeeded()) {
        IncomeStatementAccounts income_statement;
        const ErrorCode printed = print_registration_rows(print, entry, nullptr, std::ref(income_statement));
        if (printed == ER_PRINT_CANCELLED)
            return print.finish();
        if (printed.failed()) {
            report_error(printed, report_code);
            return PrintOutcome::Failed;
        }
    }
    if (!keeps_cost_centres())
        return print.finish();
    // The journal's totals close its part; the cost centres' part follows without them.
    (void)PMPrintPageFooter(print.job(), FooterFlag::BelowLastBand);
    PMSetLayoutBands(print.layout(), keep_band, FourCharCode::None, keep_band, -1);
    const ErrorCode printed = print_cost_movement(print, id);
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return PrintOutcome::Failed;
    }
    return print.finish();
}
