#include "app/fiscal/ledgers/account_ledgers.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/account_movements.h"
#include "app/fiscal/period_text.h"
#include "app/print/print_front.h"
#include "app/print/selection_conditions.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/rules/account_codes.h"
#include "records/rules/journal_rows.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

/// The layout of an edition and a variant, and the bands of an account's heading and footer in it.
struct LedgerLayout {
    FourCharCode layout;
    FourCharCode heading;
    FourCharCode footer;
};

LedgerLayout ledger_layout(bool definitive, bool continuous) {
    if (definitive)
        return continuous ? LedgerLayout{"L1PD"_cc, "H1PD"_cc, "F1PD"_cc}
                          : LedgerLayout{"LIPD"_cc, "HDPD"_cc, "FXPD"_cc};
    return continuous ? LedgerLayout{"L1PA"_cc, "H1PA"_cc, "F1PA"_cc} : LedgerLayout{"LIPA"_cc, "HDPA"_cc, "FXPA"_cc};
}

/// Computed at the start of each account: the layout's totals start again from the balance carried in.
constexpr FourCharCode opening_band = "SAPA"_cc;
/// The balance carried into the period, printed before the account's first row.
constexpr FourCharCode carried_band = "RSPA"_cc;

/// Lines per page from the program's setting "Il modulo dei partitari è alto:"; 0 keeps the layout's own.
std::int32_t ledger_form_length() {
    static constexpr std::array<std::int32_t, 7> lines = {0, 22, 24, 33, 36, 66, 72};
    const int choice = program_prefs().ledger_form_length.get();
    return choice >= 1 && choice <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(choice - 1)] : 0;
}

/// The journal heads that one report has read, by number: an entry's rows in several ledgers read it once.
class EntryHeads {
public:
    /// Null when the entry is not stored; a failure of the read is kept for the report to stop on.
    const DBPNRecord* find(RecordId number, ErrorCode& failure) {
        if (const auto known = heads_.find(number); known != heads_.end())
            return known->second ? &*known->second : nullptr;
        if (heads_.size() >= kept_heads)
            heads_.clear();
        DBPNRecord head{};
        const ErrorCode read = db::read(head, number);
        if (read.failed() && read != ER_NO_KEY && read != ER_NOT_FOUND) {
            failure = read;
            return nullptr;
        }
        const std::optional<DBPNRecord>& kept = heads_[number] = read.failed() ? std::nullopt : std::optional(head);
        return kept ? &*kept : nullptr;
    }

private:
    static constexpr std::size_t kept_heads = 4096;
    std::unordered_map<RecordId, std::optional<DBPNRecord>> heads_;
};

/// One print of ledgers, from the first account to the last.
struct LedgerRun {
    ReportPrint& print;
    LedgerLayout bands;
    bool continuous = false;
    DayNumber from;
    DayNumber to; ///< empty: no limit
    ByteView conditions;
    FiscalYear year = FiscalYear::Current;
    CompanyRules rules;
    SystemStatus status;
    const CompanyFixedData* fixed = nullptr;
    bool skips_flagged_rows = false;
    /// The card's own print: an account without rows still shows what it carries forward, and its totals.
    bool shows_account_without_rows = false;
    DayNumber year_start;
    /// The heading band as the report's start filled it: the period and the firm, under each account's values.
    ByteVector heading_base;
    EntryHeads heads;
    /// The next row begins a new page: the last account ended its own, or the page is full.
    bool page_ended = false;
    std::int32_t counter = 0;
};

/// Adds the movements of the account dated up to the day to its carried totals, whatever conditions the print has.
ErrorCode add_movements_before(LedgerRun& run, const Text<10>& code, ProgressiveTotals& carried, DayNumber day) {
    return sum_account_tree_movements({.code = code,
                                       .target = &carried,
                                       .to = day,
                                       .year = run.year,
                                       .skips_flagged_rows = run.skips_flagged_rows,
                                       .fixed_data = *run.fixed});
}

/// Writes the account's heading, its code and name, and the line of the balance carried into the period with its
/// day.
ErrorCode fill_ledger_heading(LedgerRun& run, FourCharCode archive, ConstRecordDescriptor card, const Text<10>& code,
                              const Text<40>& name, std::span<const YearTotals, 2> totals) {
    ProgressiveTotals carried = totals[static_cast<std::size_t>(year_index(run.year))].carried_forward;
    // An empty day would be no limit: a period from the first day there is has nothing before it.
    if (const DayNumber before = run.from - 1; run.from.is_set() && before.is_set())
        TRY(add_movements_before(run, code, carried, before));
    bands::l1pa::H1pa heading{};
    heading.code = code;
    heading.name = name;
    bands::lipa::Rspa carried_line{};
    carried_line.code = code;
    carried_line.carried_date = carried.date.is_set() ? carried.date : run.year_start;
    carried_line.carried_debit = carried.debit;
    carried_line.carried_credit = carried.credit;
    // Customers and suppliers always carry the previous year's balance in; an account card only under a group of
    // assets, liabilities or memorandum accounts.
    if (carries_previous_year(run.status, run.year) &&
        (archive == DBCFRecord::archive_code || nature_carries_balance(get_dbsk_field78(code)))) {
        ProgressiveTotals entry{.debit = carried_line.carried_debit, .credit = carried_line.carried_credit};
        add_previous_year_balance(run.rules, totals[1], entry);
        carried_line.carried_debit = entry.debit;
        carried_line.carried_credit = entry.credit;
    }

    const RecordDescriptor band = run.print.record(run.bands.heading);
    if (!run.continuous && band.record.size() == run.heading_base.size())
        std::copy(run.heading_base.begin(), run.heading_base.end(), band.record.begin());
    else
        FVClearRecord(band);
    FVCopyMatchingFields(card, band);
    FVCopyMatchingFields(ConstRecordDescriptor(heading), band);
    // A user's copy of the layout may still have the carried balance in its heading.
    FVCopyMatchingFields(ConstRecordDescriptor(carried_line), band);
    run.print.fill(opening_band, ConstRecordDescriptor(carried_line));
    run.print.fill(carried_band, ConstRecordDescriptor(carried_line));
    return ok;
}

Text<40> card_name(const DBSKRecord& account) { return account.description; }
Text<40> card_name(const DBCFRecord& party) { return party.name; }

/// Whether the bands still fit on the page together; a layout without one of them does not break the page.
bool fit_on_page(LedgerRun& run, std::initializer_list<FourCharCode> bands) {
    const ErrorCode fitting = PMCountBandsFitting(run.print.job(), std::span(bands.begin(), bands.size()));
    return fitting.failed() || fitting.value() > 0;
}

/// The counter-account of a row: the account on its other side; none where that side is not used.
Text<10> counter_account(const DBRNRow& row, bool credit_side) {
    const Text<10>& other = credit_side ? row.debit : row.credit;
    return other.trimmed() == unused_side ? Text<10>() : other;
}

/// Prints the rows of one account in the period; the number printed, ER_PRINT_CANCELLED, or the failure of a read.
ErrorCode print_ledger_rows(LedgerRun& run, const Text<10>& code) {
    db::Scan<DBRNRow> rows(JournalRowKey::by_account, account_rows_range(code, run.year, run.from, run.to));
    const FourCharCode row_band = detail_band;
    std::int32_t printed = 0;
    for (const DBRNRow& row : rows) {
        // The bar stays where it is; the dialog's buttons stay live through a long account.
        run.print.progress(run.counter);
        if (run.print.cancelled()) {
            (void)rows.status();
            return ER_PRINT_CANCELLED;
        }
        ErrorCode failure = ok;
        const DBPNRecord* head = run.heads.find(row.head.master, failure);
        if (failure.failed()) {
            (void)rows.status();
            return failure;
        }
        if (head == nullptr || !match_record_filter(DBPNRecord::archive_code, bytes_of(*head), run.conditions))
            continue;

        const bool credit_side = rows.filing() == 1;
        bands::lipa::Ripa line{};
        FVCopyMatchingFields(ConstRecordDescriptor(*head), RecordDescriptor(line));
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
        if (credit_side)
            line.debit = {};
        else
            line.credit = {};
        line.counter_account = counter_account(row, credit_side);
        line.account = code;

        if (printed == 0) {
            run.print.compute(opening_band);
            if (run.continuous) {
                if (!fit_on_page(run, {run.bands.heading, carried_band, row_band, run.bands.footer}))
                    run.page_ended = true;
                else if (!run.print.print(run.bands.heading))
                    return ER_PRINT_CANCELLED;
            }
        } else if (run.continuous && !fit_on_page(run, {row_band, run.bands.footer})) {
            run.page_ended = true;
        }
        if (run.page_ended) {
            if (!run.print.new_page() || (run.continuous && !run.print.print(run.bands.heading)))
                return ER_PRINT_CANCELLED;
            run.page_ended = false;
        }
        if (printed == 0 && !run.print.print(carried_band))
            return ER_PRINT_CANCELLED;
        if (!run.print.band(row_band, ConstRecordDescriptor(line)))
            return ER_PRINT_CANCELLED;
        ++printed;
    }
    TRY(rows.status());
    return printed;
}

/// One account: nothing at all when it has no row in the period, else its heading, rows and footer.
ErrorCode print_account(LedgerRun& run, FourCharCode archive, ConstRecordDescriptor card, const Text<10>& code,
                        const Text<40>& name, std::span<const YearTotals, 2> totals) {
    TRY(fill_ledger_heading(run, archive, card, code, name, totals));
    const std::int32_t printed = TRY_VALUE(print_ledger_rows(run, code));
    if (printed == 0) {
        if (!run.shows_account_without_rows)
            return ok;
        run.print.compute(opening_band);
        if (!run.print.print(carried_band))
            return ER_PRINT_CANCELLED;
    }
    if (!run.print.print(run.bands.footer))
        return ER_PRINT_CANCELLED;
    // Paged, the next account begins on a page of its own, once it has a row to print.
    if (!run.continuous)
        run.page_ended = true;
    return ok;
}

/// The ledgers of the account cards or of the customers and suppliers in the range of codes; the code range is
/// compared over the archive's own length.
template <class Card, class Key>
ErrorCode print_archive_ledgers(LedgerRun& run, Key key, const AccountLedgerSelectionForm& range) {
    using Code = decltype(Card::code);
    constexpr std::size_t length = sizeof(Code);
    db::Scan<Card> cards(key);
    if (!range.dcod.is_blank())
        cards.from(key(Code(range.dcod.trimmed().substr(0, length))));
    const std::string_view last = range.acod.view().substr(0, length);
    for (const Card& card : cards) {
        if (run.print.cancelled()) {
            (void)cards.status();
            return ER_PRINT_CANCELLED;
        }
        run.print.progress(++run.counter);
        if (!range.acod.is_blank() && card.code.view() > last)
            break;
        const Text<10> code(card.code.view());
        if constexpr (std::is_same_v<Card, DBSKRecord>) {
            // A summary account of customers or suppliers prints as their own ledgers.
            if (card.level.get() != AccountLevel::SubAccount || find_fixed_account(*run.fixed, code) > 0)
                continue;
        }
        if (!match_record_filter(Card::archive_code, bytes_of(card), run.conditions))
            continue;
        TRY(print_account(run, Card::archive_code, ConstRecordDescriptor(card), code, card_name(card), card.totals));
    }
    return cards.status();
}

/// What every ledger print reads once at its start: the fixed codes afresh, the status, the year's first day, and
/// the period in the page header.
ErrorCode start_run(LedgerRun& run, DayNumber from, DayNumber to) {
    SessionArea& area = session();
    TRY(QRMUpdate_Local_CoFix(area.fixed_data));
    TRY(QRMUpdate_Local_Systatus(area.status));
    run.fixed = &area.fixed_data;
    run.status = area.status;
    run.year = area.fiscal_year;
    run.rules = company_rules();
    run.skips_flagged_rows = ledger_print_filters().skips_flagged_rows;
    run.from = from;
    run.to = to;
    DayRange dates;
    if (get_fiscal_year_dates(dates, run.year).succeeded())
        run.year_start = dates.first;
    run.print.header(
        ConstRecordDescriptor(bands::l1pa::H1ps{.period = Text<40>(period_text(from, to, "Da data", "a data"))}));
    const RecordDescriptor heading = run.print.record(run.bands.heading);
    run.heading_base.assign(heading.record.begin(), heading.record.end());
    return ok;
}

/// A failure stops the print, which then keeps nothing; a cancel ends it quietly.
void end_run(ReportPrint& print, ErrorCode result) {
    if (result == ER_PRINT_CANCELLED)
        return;
    if (result.failed()) {
        report_error(result, "PART"_cc);
        return;
    }
    (void)print.finish();
}

} // namespace

void print_account_ledgers(const AccountLedgerOptions& options, ByteView conditions) {
    const std::int32_t total = std::max(0, db::count(DBSKRecord::archive_code).value()) +
                               std::max(0, db::count(DBCFRecord::archive_code).value());
    const LedgerLayout bands = ledger_layout(options.definitive, options.continuous);
    ReportPrint print({.report = "PART"_cc,
                       .layout = bands.layout,
                       .total = total,
                       .tab_separated_file = options.tab_separated_file,
                       .form_length = ledger_form_length()});
    if (!print.started())
        return;
    LedgerRun run{.print = print, .bands = bands, .continuous = options.continuous, .conditions = conditions};
    ErrorCode result = start_run(run, options.range.ddat, options.range.adat);
    if (result.succeeded())
        result = print_archive_ledgers<DBSKRecord>(run, AccountKey::by_code, options.range);
    if (result.succeeded())
        result = print_archive_ledgers<DBCFRecord>(run, PartyKey::by_code, options.range);
    end_run(print, result);
}

ErrorCode print_single_account_ledger(FourCharCode archive, std::string_view code) {
    DBCFRecord party{};
    DBSKRecord account{};
    ErrorOr<RecordId> found = ER_PARAM;
    if (archive == DBCFRecord::archive_code)
        found = db::find(party, PartyKey::by_code, Text<6>(code));
    else if (archive == DBSKRecord::archive_code)
        found = db::find(account, AccountKey::by_code, Text<10>(code));
    if (found.error() == ER_NOT_FOUND || (found.succeeded() && found.value() == 0)) {
        (void)show_message_by_code(msg::ledger_account_not_found);
        return ok;
    }
    if (found.failed()) {
        report_error(found.error(), "PART"_cc);
        return ok;
    }

    const bool is_party = archive == DBCFRecord::archive_code;
    const LedgerLayout bands = ledger_layout(false, false);
    ReportPrint print(
        {.report = "PAFF"_cc, .layout = bands.layout, .dialog = "PART"_cc, .total = 1, .preview_only = true});
    if (!print.started())
        return ok;
    LedgerRun run{.print = print, .bands = bands, .shows_account_without_rows = true};
    ErrorCode result = start_run(run, {}, {});
    if (result.succeeded())
        result = is_party ? print_account(run, archive, ConstRecordDescriptor(party), Text<10>(party.code.view()),
                                          party.name, party.totals)
                          : print_account(run, archive, ConstRecordDescriptor(account), account.code,
                                          account.description, account.totals);
    end_run(print, result);
    return ok;
}
