// The journal register: every side of the journal rows of a range of days, in date order, a line to each, with line
// numbers that restart on every page, the page's and the month's totals in the footer and a new page for each month.
#include "app/archives/amounts.h"
#include "app/fiscal/registers/register_prints.h"
#include "app/fiscal/registers/registers.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/registers.h"

#include <optional>

namespace {

constexpr FourCharCode report_code = "GIOR"_cc;
/// The activity journal's mark that the data were stored.
constexpr std::uint32_t journal_stored = 0x08000000;

/// The bands of one of the two layouts.
struct JournalLayout {
    FourCharCode layout;
    FourCharCode heading;
    FourCharCode body;
    FourCharCode changeover;
    FourCharCode footer;
    FourCharCode footer_without_totals;
};

constexpr JournalLayout landscape_layout{"GICO"_cc, "H4GC"_cc, "ROGC"_cc, "ROGL"_cc, "FOGC"_cc, "FOG2"_cc};
constexpr JournalLayout portrait_layout{"GICV"_cc, "V4GC"_cc, "VRGC"_cc, "VRGL"_cc, "VFGC"_cc, "VFG2"_cc};

/// The earliest day up to which a VAT register has been printed definitively; none without registers.
ErrorOr<std::optional<DayNumber>> earliest_vat_register_print() {
    std::optional<DayNumber> earliest;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& vat_register : registers)
        if (!earliest || vat_register.last_printed_date < *earliest)
            earliest = vat_register.last_printed_date;
    // The loop also ends when a read fails; without this test the earliest day of only some
    // registers would pass for the answer.
    TRY(registers.status());
    return earliest;
}

bool is_skipped_side(const Text<10>& account) { return account.is_blank() || account.view().starts_with('#'); }

// One object serves one run. run() reads the status, gives prepare() to the print as a callback,
// makes the checks, sets up the pages, prints the entries and, for a definitive print, stores what
// was reached. lines_printed_, month_ and problem_ are not set back, so another run needs a new
// object.
class JournalRegister {
public:
    explicit JournalRegister(const JournalRegisterSelection& selection)
        : selection_(selection), rules_(company_rules()),
          bands_(has(fiscal_print_options(), FiscalPrintOption::Portrait) ? portrait_layout : landscape_layout) {}

    PrintOutcome run(const std::string& tab_separated_file);

private:
    /// The questions before the print dialog; false ends the report.
    bool prepare();
    void set_up_pages(ReportPrint& print);
    /// ok at the end of the range, ER_PRINT_CANCELLED, or the failure of a read.
    ErrorCode print_entries(ReportPrint& print);
    ErrorCode print_side(ReportPrint& print, const DBPNRecord& entry, const DBRNRow& row, bool debit);
    void month_changed(ReportPrint& print);
    void show_totals(ReportPrint& print);
    /// Stores the day and the page that the print reached, when the user confirms it.
    bool store_print(std::int32_t last_page);
    ErrorCode store_in_transaction(std::int32_t last_page);

    JournalRegisterSelection selection_;
    CompanyRules rules_;
    JournalLayout bands_;
    // Read at the start of run() and left unchanged: the page numbers go on from it, and
    // store_in_transaction() compares it with the record as it stands by then.
    SystemStatus status_;
    // Becomes true when a warning is overridden or the printer is not a destination, and stays so
    // for the run.
    bool problem_ = false;
    bool changeover_ = false;
    int lines_printed_ = 0;
    int line_on_page_ = 0;
    // Year times 12 plus month, 0 before the first entry: December 2024 is 24300 and January 2025
    // is 24301, while the same month of two successive years differs by 12.
    int month_ = 0;
    // Day of the last entry begun, which may lie before the end of the range; this day is what
    // gets stored.
    DayNumber last_printed_;
    std::int32_t entries_ = 0;
    bands::gico::Fogc totals_{};
};

bool JournalRegister::prepare() {
    // A provisional print stores nothing, so it may cover days already closed or not yet printed
    // in the VAT registers.
    if (!selection_.definitive)
        return true;
    // With the last closed day at 31/01, a range from 31/01 warns and one from 01/02 does not.
    // Going on is allowed, but problem_ then keeps the print from being stored outside the
    // diagnostic mode.
    if (selection_.from <= status_.last_closed_day) {
        if (show_message_box(program_text("NSB1"_cc), 1, ButtonSet::Warning) != 0)
            return false;
        problem_ = true;
    }
    const ErrorOr<std::optional<DayNumber>> earliest = earliest_vat_register_print();
    if (earliest.failed()) {
        report_error(earliest.error(), report_code);
        return false;
    }
    // One register lagging behind is enough: with registers printed up to 31/01 and 28/02, a range
    // to 28/02 is refused, and here the user cannot go on.
    if (earliest.value() && *earliest.value() < selection_.to) {
        show_message_by_code(msg::vat_registers_not_printed);
        return false;
    }
    return true;
}

PrintOutcome JournalRegister::run(const std::string& tab_separated_file) {
    if (const ErrorCode read = db::read(status_, db::current_company()); read.failed()) {
        report_error(read, report_code);
        return PrintOutcome::Failed;
    }
    session().status = status_;
    entries_ = db::progress_total(DBPNRecord::archive_code);
    bool stored = false;
    bool cancelled = false;
    PrintOutcome outcome = PrintOutcome::Refused;
    {
        ReportPrint print({.report = report_code,
                           .layout = bands_.layout,
                           .total = entries_,
                           .tab_separated_file = tab_separated_file,
                           .prepare = [this] { return prepare(); }});
        if (!print.started()) {
            outcome = print.outcome();
            cancelled = outcome == PrintOutcome::Cancelled;
        } else {
            if (!is_printer_destination(print.destination()))
                problem_ = true;
            // Both checks run for a provisional print too; the second is skipped when the first
            // failed or the user chose to correct.
            ErrorCode checked = check_vat_registers_for_journal(selection_.from, selection_.to, problem_);
            if (checked.succeeded())
                checked = check_journal_balance(selection_.from, selection_.to, problem_);
            if (checked.failed()) {
                if (checked != ER_CANCELLED)
                    report_error(checked, report_code);
                // The print is dropped as it stands: a file begun for it is not kept.
                cancelled = true;
                outcome = PrintOutcome::Cancelled;
            } else {
                set_up_pages(print);
                const ErrorCode printed = print_entries(print);
                if (printed.failed() && printed != ER_PRINT_CANCELLED) {
                    report_error(printed, report_code);
                    outcome = PrintOutcome::Failed;
                } else {
                    cancelled = printed == ER_PRINT_CANCELLED || print.cancelled();
                    const std::int32_t last_page = print.job().page_number;
                    outcome = print.finish(FooterFlag::ZLine);
                    cancelled = cancelled || outcome == PrintOutcome::Cancelled;
                    // A range without lines stores nothing even when the print completed, so the
                    // closed day and the last page stay as they were.
                    if (outcome == PrintOutcome::Completed && lines_printed_ > 0 && selection_.definitive &&
                        register_update_allowed(problem_))
                        stored = store_print(last_page);
                }
            }
        }
    }
    QRMAdd2Journal(report_code, stored ? journal_stored : 0, selection_.from.value(), selection_.to.value(),
                   journal_report | (cancelled ? journal_cancelled : 0));
    return outcome;
}

void JournalRegister::set_up_pages(ReportPrint& print) {
    const FiscalPrintOption options = fiscal_print_options();
    if (has(options, FiscalPrintOption::HeadingAndNumbering)) {
        PMSetLayoutBands(print.layout(), bands_.heading, keep_band, keep_band, -1);
        print.header(bands_.heading, {});
        fill_register_heading(print.record(bands_.heading), program_text("LGIO"_cc));
    } else {
        print.header();
    }
    if (has(options, FiscalPrintOption::NoJournalTotals))
        PMSetLayoutBands(print.layout(), keep_band, bands_.footer_without_totals, keep_band, -1);
    // The pages go on from the last definitive print, a provisional one too.
    (void)PMSetPageNumber(print.job(), status_.last_journal_page.get() + 1);
    // The year of the changeover to the euro prints the previous year's entries in both currencies.
    changeover_ = session().fiscal_year == FiscalYear::Current &&
                  rules_.current_year_currency == AccountCurrency::Euro &&
                  rules_.previous_year_currency != AccountCurrency::Euro;
    show_totals(print);
}

ErrorCode JournalRegister::print_entries(ReportPrint& print) {
    // The key's date order lets the loop stop at the first entry after the range and notice a new
    // month by comparing with the entry before.
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_date);
    if (selection_.from.is_set())
        entries.from(JournalEntryKey::by_date(selection_.from));
    std::int32_t counter = 0;
    for (const DBPNRecord& entry : entries) {
        if (print.cancelled())
            break;
        const int month = calendar_date(entry.date).year * 12 + calendar_date(entry.date).month;
        if (selection_.to.is_set() && entry.date > selection_.to)
            break;
        print.progress(++counter);
        if (month_ != 0 && month != month_)
            month_changed(print);
        month_ = month;
        if (print.cancelled())
            break;
        last_printed_ = entry.date;
        std::vector<DBRNRow> rows;
        if (const ErrorCode read = db::read_rows(rows, entry.head.number.get()); read.failed()) {
            (void)entries.status();
            return read;
        }
        for (const DBRNRow& row : rows) {
            if (print.cancelled())
                break;
            // A row with both accounts gives two lines, debit first; 100.00 on each side adds
            // 100.00 to the debit and 100.00 to the credit totals.
            for (const bool debit : {true, false})
                if (const ErrorCode printed = print_side(print, entry, row, debit); printed.failed()) {
                    (void)entries.status();
                    return printed;
                }
        }
    }
    // A failed read is returned ahead of a cancellation, because run() reports no error for the
    // latter.
    TRY(entries.status());
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

/// A new month: the last one's page closes with its footer and a Z line, and its totals start again.
void JournalRegister::month_changed(ReportPrint& print) {
    // Before the run's first line there is no page to close: entries with only skipped sides do
    // not start a new one.
    if (lines_printed_ == 0)
        return;
    (void)PMPrintPageFooter(print.job(), FooterFlag::ZLine);
    if (!print.new_page())
        return;
    totals_ = {};
    line_on_page_ = 0;
    show_totals(print);
}

// Both footers are filled, whichever one the layout uses. A band may turn the page while it
// prints, so the totals have to be shown again after each change.
void JournalRegister::show_totals(ReportPrint& print) {
    print.fill(bands_.footer, totals_);
    print.fill(bands_.footer_without_totals, totals_);
}

ErrorCode JournalRegister::print_side(ReportPrint& print, const DBPNRecord& entry, const DBRNRow& row, bool debit) {
    const Text<10>& account = debit ? row.debit : row.credit;
    if (is_skipped_side(account))
        return ok;
    // The numbers start again on every page, whichever side opens it.
    const FourCharCode body = bands_.body;
    // The number is part of the line, so a page turn has to be foreseen before printing: if 40
    // lines fit, the next one finds no room, the count goes back to 0 and it prints as 1.
    const ErrorCode fitting = PMCountBandsFitting(print.job(), std::span(&body, 1));
    if (fitting.succeeded() && fitting.value() == 0)
        line_on_page_ = 0;
    const Amount stored = debit ? row.debit_amount : row.credit_amount;
    const bool converted = changeover_ && has(entry.flags.get(), EntryFlags::PreviousYear);
    const Amount amount = converted ? convert_amount_to_c2(rules_, stored) : stored;
    bands::gico::Rogc line{};
    line.line = Int32(++line_on_page_);
    line.date = entry.date;
    line.entry = entry.head.number;
    line.causal = entry.causal;
    line.document = entry.document_number;
    line.document_date = entry.document_date;
    line.account = account;
    line.description = row.description;
    (debit ? line.debit : line.credit) = amount;
    print.fill(body, line);
    const ErrorCode printed = prn_print_band(print.job(), body);
    // Any failure of the band counts as a cancelled print, which run() does not report as an
    // error.
    if (printed.failed())
        return ER_PRINT_CANCELLED;
    // The line that turned the page belongs to the new one, so the page totals are cleared before
    // its amount is added: with 900 on the old page and a line of 100, the new page starts at 100.
    // The month's totals run on.
    if (has(static_cast<PrintedBits>(printed.value()), PrintedBits::NewPage)) {
        totals_.page_debit = Amount();
        totals_.page_credit = Amount();
    }
    ++lines_printed_;
    add_amount_cur(rules_, amount, debit ? totals_.page_debit : totals_.page_credit);
    add_amount_cur(rules_, amount, debit ? totals_.month_debit : totals_.month_credit);
    show_totals(print);
    // The amount before conversion gets a band of its own, without a line number and without a
    // share in the totals.
    if (converted) {
        bands::gico::Rogl before{};
        (debit ? before.debit_before : before.credit_before) = stored;
        print.fill(bands_.changeover, before);
        const ErrorCode shown = prn_print_band(print.job(), bands_.changeover);
        if (shown.failed())
            return ER_PRINT_CANCELLED;
        // This band can turn the page too. The line above was counted on the old page, so the new
        // page's totals start at zero.
        if (has(static_cast<PrintedBits>(shown.value()), PrintedBits::NewPage)) {
            totals_.page_debit = Amount();
            totals_.page_credit = Amount();
            show_totals(print);
        }
    }
    return ok;
}

bool JournalRegister::store_print(std::int32_t last_page) {
    return store_definitive_print("NSB5"_cc, msg::journal_printed_meanwhile,
                                  [&] { return store_in_transaction(last_page); });
}

ErrorCode JournalRegister::store_in_transaction(std::int32_t last_page) {
    // The status is compared inside the transaction, together with the writes that rest on it; a
    // failure on the way returns before the commit.
    db::Transaction transaction;
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    // Another workstation has printed meanwhile: its pages and ours would both count.
    if (status.last_closed_day != status_.last_closed_day || status.last_journal_page != status_.last_journal_page)
        return msg::journal_printed_meanwhile;
    TRY(update_open_items_to_date(selection_.from, last_printed_, entries_));
    // update_open_items_to_date() has written the status record itself, so it is read again;
    // writing the earlier copy would undo open_items_taken_over.
    TRY(QRMUpdate_Local_Systatus(status));
    // The closed day does not move back: printing February again with March closed leaves 31/03.
    // The page number is replaced in any case.
    if (last_printed_ > status.last_closed_day)
        status.last_closed_day = last_printed_;
    status.last_journal_page = Int32(last_page);
    TRY(QRMWrite_Systatus(status));
    TRY(transaction.commit());
    // The session follows only after the commit, so that it does not show a day that was not
    // stored.
    session().status = status;
    return ok;
}

} // namespace

PrintOutcome print_journal_register(const JournalRegisterSelection& selection, const std::string& tab_separated_file) {
    return JournalRegister(selection).run(tab_separated_file);
}
