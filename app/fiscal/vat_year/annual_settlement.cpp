/*
 * Gathers a year's VAT per register, prints it and, after a confirmed definitive print, moves the
 * books on to the next VAT year. The run reads the company status and the numbering register
 * first, then collects the figures into one settlement that the print methods read. The VAT year
 * and last settlement date of that first reading go into the closing, which refuses when its own
 * reading, made inside its transaction, differs. The closing then stores the new status, rolls the
 * yearly figures of parties and registers, deletes the closed year's purchases and settled
 * summaries and clears the running ones.
 */
#include "app/fiscal/vat_year/annual_settlement.h"

#include "app/fiscal/registers/registers.h"
#include "app/fiscal/settlement/settled_period_print.h"
#include "app/fiscal/settlement/settlement_data.h"
#include "app/fiscal/vat_year/vat_year.h"
#include "app/ledger/procedures/accounting_resets.h"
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
#include "records/rules/amounts.h"
#include "records/tables/tbic.h"
#include "records/tables/tbpi.h"
#include "resources/fiscal/vat_settlement.h"
#include "resources/fiscal/vat_year.h"

#include <algorithm>

namespace {

constexpr FourCharCode report_code = "LIAN"_cc;
/// Bits of the journal event of a run.
constexpr std::uint32_t journal_closed = 1u << 27;

/// The summaries of the register that the run counts: the running ones, or those of the VAT year's settlements.
ErrorCode add_register_summaries(const CompanyRules& rules, const SystemStatus& status, bool from_progressives,
                                 AnnualRegister& r) {
    const AccountCurrency half = get_selected_year_currency(rules);
    db::Scan<TBPIRecord> summaries(VatSummaryKey::by_register, r.record.code);
    for (const TBPIRecord& summary : summaries) {
        // Settlement 0 marks a running summary, which belongs to no stored settlement; a stored
        // one counts only when it is of the VAT year.
        const bool counts = from_progressives ? summary.settlement.get() == 0
                                              : summary.settlement.get() != 0 && summary.vat_year == status.vat_year;
        if (!counts || summary.vat_code.is_blank())
            continue;
        r.vat = sum_amounts(rules, r.vat, half_of(summary.period_vat, half));
        r.taxable = sum_amounts(rules, r.taxable, half_of(summary.period_taxable, half));
        // These parts are included in the period's taxable and come off again: 1,000 with 200
        // intra-EU, 50 self-invoiced and 0 out of scope adds 750.
        for (const AmountPair* apart :
             {&summary.period_eu_taxable, &summary.period_eu_self_invoiced, &summary.period_out_of_scope})
            r.taxable = diff_amounts(rules, r.taxable, half_of(*apart, half));
    }
    return summaries.status();
}

/// The sheets of the numbering register continue; the H4 headings carry the firm, the register and the year.
struct LayoutBands {
    FourCharCode layout;
    FourCharCode settlement_header;
    FourCharCode apportionment_header;
};

LayoutBands layout_bands() {
    const FiscalPrintOption options = fiscal_print_options();
    const bool heading = has(options, FiscalPrintOption::HeadingAndNumbering);
    return {.layout = has(options, FiscalPrintOption::Portrait) ? "VIQV"_cc : "LIQV"_cc,
            .settlement_header = heading ? "H4LQ"_cc : "HDLQ"_cc,
            .apportionment_header = heading ? "H4VC"_cc : "HDVC"_cc};
}

class AnnualSettlementRun {
public:
    explicit AnnualSettlementRun(const AnnualSettlementRequest& request)
        : request_(request), rules_(company_rules()), bands_(layout_bands()) {}

    PrintOutcome run();

private:
    /// Reads the numbering register and the company's VAT block; false when there is nothing to print on.
    bool read_set_up();
    /// The warnings before the print; false when the user chose to correct.
    bool prepare();
    void set_header(ReportPrint& print, FourCharCode band, ConstRecordDescriptor values);
    bool print_apportionment(ReportPrint& print, const bands::liqv::Hdlq& heading);
    bool print_settlement(ReportPrint& print);
    bool close(std::int32_t last_page);

    const AnnualSettlementRequest& request_;
    const CompanyRules rules_;
    const LayoutBands bands_;
    // Taken once by read_set_up and not refreshed, since the closing compares these marks with the
    // stored ones to notice a change made during the print.
    SystemStatus status_{};
    TBRVRecord register_{};
    RecordId register_id_ = 0;
    DayNumber year_end_;
    AnnualSettlement settlement_;
    // Set when the user goes on past a warning or the destination is not a printer;
    // register_update_allowed receives it before the year may close.
    bool problem_ = false;
};

bool AnnualSettlementRun::read_set_up() {
    if (const ErrorCode read = QRMUpdate_Local_Systatus(session().status); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    status_ = session().status;
    year_end_ = DTDayFromYMD(status_.vat_year.get(), 12, 31);
    int n = 0;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    // Positions count from 1 in code order: with registers A, B and C, a request for 2 takes B. A
    // position of 0 or beyond the last register matches none and leaves register_id_ at 0, which
    // is refused below.
    for (const TBRVRecord& vat_register : registers)
        if (++n == request_.numbering_register) {
            register_ = vat_register;
            register_id_ = registers.id();
            break;
        }
    if (const ErrorCode read = registers.status(); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    if (register_id_ == 0) {
        show_message_by_code(msg::vat_year_register_missing);
        return false;
    }
    return true;
}

// ReportPrint receives this as its prepare callback. A failed read of the registers is reported
// and gives false, just as when the user chooses to correct.
bool AnnualSettlementRun::prepare() {
    const ErrorOr<bool> printed = registers_printed_to(year_end_);
    if (printed.failed()) {
        report_error(printed.error(), report_code);
        return false;
    }
    // At most one box is shown, because the second test overwrites the first. For VAT year 2023, a
    // last settlement of 30 November 2023 lies before 31 December and gives LAN2 even when LAN1
    // was already chosen.
    std::optional<FourCharCode> warning;
    if (!printed.value())
        warning = "LAN1"_cc;
    if (status_.last_settlement_date < year_end_)
        warning = "LAN2"_cc;
    if (warning) {
        if (show_message_box(program_text(*warning), 1, ButtonSet::Warning) != 0)
            return false;
        problem_ = true;
    }
    return true;
}

void AnnualSettlementRun::set_header(ReportPrint& print, FourCharCode band, ConstRecordDescriptor values) {
    PMSetLayoutBands(print.layout(), band, keep_band, keep_band, -1);
    print.header(band, values);
    if (band == "H4LQ"_cc || band == "H4VC"_cc)
        fill_register_heading(print.record(band), std::string(register_.description.trimmed()));
}

// Needs settlement_.apportionment to be set, which run checks before the call; dereferencing an
// empty optional is undefined behaviour. On false, run skips the settlement part.
bool AnnualSettlementRun::print_apportionment(ReportPrint& print, const bands::liqv::Hdlq& heading) {
    set_header(print, bands_.apportionment_header, bands::liqv::Hdvc{.date = year_end_});
    // The year's takings: their progressive is their own VAT.
    const Apportionment& a = *settlement_.apportionment;
    if (!print_apportioned_takings<bands::liqv::Rgvc, bands::liqv::Fovc>(print, a, a.vat, "RGVC"_cc, "FOVC"_cc))
        return false;
    // The settlement starts a page of its own.
    set_header(print, bands_.settlement_header, heading);
    return print.new_page();
}

bool AnnualSettlementRun::print_settlement(ReportPrint& print) {
    // The zero check stands before the band, so a zero amount only skips its line, while a band
    // that returns false ends the print. A register with VAT 0 leaves no line and one with 350
    // prints. The annual credit has no such check and is printed even at zero.
    for (const AnnualRegister& r : settlement_.registers)
        if (!r.vat.is_zero() &&
            !print.band("RGLQ"_cc,
                        bands::liqv::Rglq{.code = r.record.code, .description = r.record.description, .vat = r.vat}))
            return false;
    if (!settlement_.deferred_vat.is_zero() &&
        !print.band("ACLQ"_cc, labelled<bands::liqv::Aclq>(program_text("IDDF"_cc), settlement_.deferred_vat)))
        return false;
    if (!settlement_.deferred_credit.is_zero() &&
        !print.band("ACLQ"_cc, labelled<bands::liqv::Aclq>(program_text("IDAF"_cc), settlement_.deferred_credit)))
        return false;
    return print.band("FOOA"_cc, bands::liqv::Fooa{.label = Text<60>(program_text("LAIC"_cc)),
                                                   .annual_credit = settlement_.annual_credit});
}

// Hands over the marks read at the start of the run. True only when close_vat_year succeeded; a
// user who declines gets false before anything is stored.
bool AnnualSettlementRun::close(std::int32_t last_page) {
    if (show_message_box(program_text("SLP1"_cc), 1, ButtonSet::NoYes) != 0)
        return false;
    VatYearClosing closing{.vat_year = status_.vat_year.get(), .last_settlement_date = status_.last_settlement_date};
    // When the pages are not numbered both fields keep their defaults, and the closing leaves the
    // register's last printed page as it was.
    if (has(fiscal_print_options(), FiscalPrintOption::HeadingAndNumbering)) {
        closing.numbering_register = register_id_;
        closing.last_page = last_page;
    }
    ErrorCode closed = ok;
    {
        // The closing runs only if the state could be declared; otherwise the year counts as not
        // closed.
        const ClientStateScope state(report_code);
        closed = state.declared() ? close_vat_year(closing) : ErrorCode(msg::vat_year_not_closed);
    }
    // Only now that the transaction has ended may a box wait for the user.
    if (closed.failed()) {
        // The two expected refusals are shown alone. Another error is reported first and then
        // followed by the general message that the year was not closed.
        if (closed != msg::vat_year_closed_meanwhile && closed != msg::vat_year_not_closed)
            report_error(closed, report_code);
        show_message_by_code(closed == msg::vat_year_closed_meanwhile ? closed : ErrorCode(msg::vat_year_not_closed));
        return false;
    }
    return true;
}

// A failed set-up returns before the journal entry; after it, an event is written whatever the
// outcome, flagged when the year was closed or the print cancelled.
PrintOutcome AnnualSettlementRun::run() {
    if (!read_set_up())
        return PrintOutcome::Refused;
    bool closed = false;
    bool cancelled = false;
    PrintOutcome outcome = PrintOutcome::Refused;
    {
        ReportPrint print({.report = report_code,
                           .layout = bands_.layout,
                           .total = db::progress_total(TBRVRecord::archive_code),
                           .tab_separated_file = request_.tab_separated_file,
                           .prepare = [this] { return prepare(); }});
        if (!print.started()) {
            outcome = print.outcome();
            cancelled = outcome == PrintOutcome::Cancelled;
        } else {
            if (!is_printer_destination(print.destination()))
                problem_ = true;
            (void)PMSetPageNumber(print.job(), register_.last_printed_page.get() + 1);
            if (const ErrorCode collected =
                    collect_annual_settlement(rules_, status_, request_.from_progressives, settlement_);
                collected.failed()) {
                report_error(collected, report_code);
                outcome = PrintOutcome::Failed;
            } else {
                const bands::liqv::Hdlq heading{.title = Text<50>(program_text("PLAN"_cc)),
                                                .comment = request_.comment};
                bool whole = true;
                if (settlement_.apportionment)
                    whole = print_apportionment(print, heading);
                else
                    set_header(print, bands_.settlement_header, heading);
                whole = whole && print_settlement(print);
                // A print that stopped part way counts as cancelled even if finish returns
                // Completed, which keeps it from closing the year.
                cancelled = !whole || print.cancelled();
                // Read before finish ends the job, as the closing stores it in the numbering
                // register. Numbering continues from that register: a last printed page of 41
                // makes this print start at 42.
                const std::int32_t last_page = print.job().page_number;
                outcome = print.finish();
                cancelled = cancelled || outcome == PrintOutcome::Cancelled;
                // Only a definitive print that reached the numbered sheets whole closes the year.
                if (outcome == PrintOutcome::Completed && !cancelled && request_.definitive &&
                    register_update_allowed(problem_))
                    closed = close(last_page);
            }
        }
    }
    QRMAdd2Journal(report_code, closed ? journal_closed : 0, 0, year_end_.value(),
                   journal_report | (cancelled ? journal_cancelled : 0));
    return outcome;
}

/// The twelve amounts of the period and of the year of a running summary.
void clear_progressives(TBPIRecord& summary) {
    for (AmountPair* pair : {&summary.period_taxable, &summary.period_vat, &summary.period_non_deductible,
                             &summary.year_taxable, &summary.year_vat, &summary.year_non_deductible,
                             &summary.period_eu_taxable, &summary.year_eu_taxable, &summary.period_eu_self_invoiced,
                             &summary.period_out_of_scope, &summary.year_eu_self_invoiced, &summary.year_out_of_scope})
        *pair = {};
}

/// The following year's value becomes the year's, and the following year's starts from zero.
template <class Value>
void move_on(Value& year, Value& next) {
    // The copy has to come first, or both would end at zero: a pair of 500 and 80 becomes 80 and
    // 0.
    year = next;
    next = {};
}

} // namespace

// Returns at the first failed read and may leave the settlement partly filled, so its figures are
// valid only after ok. Emptying it first lets it be filled again without listing the registers
// twice.
ErrorCode collect_annual_settlement(const CompanyRules& rules, const SystemStatus& status, bool from_progressives,
                                    AnnualSettlement& settlement) {
    settlement = {};
    const AccountCurrency half = get_selected_year_currency(rules);
    const int vat_year = status.vat_year.get();
    // Loaded before the registers are worked through, because the takings are apportioned by these
    // purchases.
    TRY(from_progressives ? load_running_resale_purchases(rules, vat_year, settlement.resale_purchases)
                          : load_resale_purchases(rules, vat_year, settlement.resale_purchases));
    {
        db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
        for (const TBRVRecord& record : registers)
            settlement.registers.push_back({.record = record});
        TRY(registers.status());
    }
    for (AnnualRegister& r : settlement.registers) {
        // The takings are this register's starting taxable; its summaries are added to them and
        // the apportioned VAT comes off at the end. Takings of 1,220 with apportioned VAT of 220
        // and no summaries leave 1,000. A later register of the same type finds the apportionment
        // already set and keeps just its own summaries.
        const bool takes_takings = r.record.type.get() == RegisterType::ApportionedTakings && !settlement.apportionment;
        if (takes_takings)
            r.taxable = half_of(status.year_apportioned_takings, half);
        TRY(add_register_summaries(rules, status, from_progressives, r));
        if (!takes_takings)
            continue;
        // The year's takings are one total: the first takings register apportions them, and the others none.
        settlement.apportionment =
            apportion_takings(rules, settlement.resale_purchases, half_of(status.year_apportioned_takings, half));
        // Replaces the VAT summed from the register's summaries; it is not added to it.
        r.vat = settlement.apportionment->vat;
        r.taxable = diff_amounts(rules, r.taxable, r.vat);
    }
    settlement.deferred_vat = half_of(status.total_deferred_vat, half);
    settlement.deferred_credit = half_of(status.total_deferred_credit, half);
    settlement.annual_credit = half_of(status.annual_vat_credit, half);
    return ok;
}

// The date must match exactly: for 31 December 2023, a register printed to 31 January 2024 gives
// false just as one printed to 30 November 2023 does. With no registers the answer is true, and a
// failed read comes back as an error.
ErrorOr<bool> registers_printed_to(DayNumber day) {
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& vat_register : registers)
        if (vat_register.last_printed_date != day) {
            (void)registers.status();
            return false;
        }
    TRY(registers.status());
    return true;
}

namespace {

// Each step that fails returns at once, and the commit is the last statement, so it is reached
// only when everything before it succeeded.
ErrorCode close_in_transaction(const VatYearClosing& closing) {
    db::Transaction transaction;
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    // If the run read 2023 and another closing has since stored 2024, this one stops here; without
    // the test the following year's figures would be moved on twice.
    if (status.vat_year.get() != closing.vat_year || status.last_settlement_date != closing.last_settlement_date)
        return msg::vat_year_closed_meanwhile;
    // The last page goes in before roll_vat_year_data scans and rewrites the registers, so that
    // pass comes to a record already holding it.
    if (closing.last_page && closing.numbering_register != 0) {
        TBRVRecord numbering;
        TRY(db::read(numbering, closing.numbering_register));
        numbering.last_printed_page = *closing.last_page;
        TRY(db::put(numbering, closing.numbering_register));
    }
    move_on(status.annual_vat_credit, status.annual_vat_credit_next);
    move_on(status.year_apportioned_takings, status.year_apportioned_takings_next);
    move_on(status.total_deferred_vat, status.total_deferred_vat_next);
    move_on(status.total_deferred_credit, status.total_deferred_credit_next);
    move_on(status.last_vat_progressive, status.last_vat_progressive_next);
    TRY(roll_vat_year_data());
    // The check above made closing.vat_year equal to the stored year, so 2023 becomes 2024 here.
    // Like the figures moved on, it is stored only by QRMWrite_Systatus below.
    status.vat_year = static_cast<std::int16_t>(closing.vat_year + 1);
    move_on(status.last_asset_1, status.last_asset_2);
    TRY(QRMWrite_Systatus(status));

    // Deleted once the scan has passed them.
    std::vector<RecordId> purchases;
    {
        db::Scan<TBICRecord> records(ResalePurchasesKey::by_vat_code);
        for (const TBICRecord& record : records)
            if (record.vat_year.get() == closing.vat_year)
                purchases.push_back(records.id());
        TRY(records.status());
    }
    for (const RecordId id : purchases)
        TRY(QRMKillArchFromRecID(TBICRecord::archive_code, id));

    std::vector<RecordId> settled;
    {
        db::Scan<TBPIRecord> summaries(VatSummaryKey::by_register);
        // There are three cases: a running summary is kept and zeroed, a stored one of the closed
        // year is listed for deletion, and a stored one of another year is left alone.
        for (TBPIRecord& summary : summaries) {
            if (summary.settlement.get() == 0) {
                clear_progressives(summary);
                TRY(db::put(summary, summaries.id()));
            } else if (summary.vat_year.get() == closing.vat_year) {
                settled.push_back(summaries.id());
            }
        }
        TRY(summaries.status());
    }
    for (const RecordId id : settled)
        TRY(QRMKillArchFromRecID(TBPIRecord::archive_code, id));
    return transaction.commit();
}

} // namespace

ErrorCode close_vat_year(const VatYearClosing& closing) {
    // The transaction lives inside this call, so it has ended before the session is refreshed. The
    // refresh's own error is dropped, and the caller gets the result of the closing.
    const ErrorCode closed = close_in_transaction(closing);
    // What the closing stored, or what is there after a failure.
    (void)QRMUpdate_Local_Systatus(session().status);
    return closed;
}

PrintOutcome print_annual_settlement(const AnnualSettlementRequest& request) {
    return AnnualSettlementRun(request).run();
}
