// The run of the settlement data print: the period read from the registers' prints or from the journal, the takings
// apportioned, then the statement on a register's numbered sheets or the periodic return. Once the print has ended
// whole, the return's data may be stored, and a definitive statement that reached the printer and that the user
// confirms closes the period.
#include "app/archives/amounts.h"
#include "app/fiscal/registers/registers.h"
#include "app/fiscal/settlement/registers_settlement.h"
#include "app/fiscal/settlement/settled_period_print.h"
#include "app/ledger/procedures/accounting_resets.h"
#include "app/ledger/procedures/vat_communication.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/international.h"
#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "resources/fiscal/registers.h"
#include "resources/fiscal/settlement_data.h"
#include "resources/fiscal/vat_models.h"
#include "resources/fiscal/vat_year.h"

#include <algorithm>

namespace {

// One run object carries a request from set-up to closing, and its steps hand data on through
// shared members rather than arguments. Set-up fixes the status copy, the numbering register and
// the last day. Collection then fills the period's data, the calculation turns them into figures,
// and both printed forms read those same figures. Storing the return and closing the period come
// after the print has been finished, because both depend on its outcome. A run that passes set-up
// ends with a journal entry, whether or not anything was printed.
constexpr FourCharCode report_code = "LIPE"_cc;
/// Bits of the journal event of a run.
constexpr std::uint32_t journal_closed = 1u << 27;

/// The period's deferred VAT, in the order it prints.
struct DeferredLine {
    FourCharCode text;
    // A pointer to member, so that one loop can read each amount out of the collected data; an
    // amount of zero prints no line.
    Amount PeriodDeferredVat::*amount;
};
constexpr DeferredLine deferred_lines[] = {
    {"IDDF"_cc, &PeriodDeferredVat::deferred_vat},
    {"IDES"_cc, &PeriodDeferredVat::payable_vat},
    {"IDAF"_cc, &PeriodDeferredVat::deferred_credit},
    {"IDAS"_cc, &PeriodDeferredVat::deductible_credit},
};

/// The statement is printed on the sheets of the settlements; the H4 headings carry the firm, the register and the
/// year. The return has a layout of its own.
struct LayoutBands {
    FourCharCode layout;
    FourCharCode statement_header;
    FourCharCode apportionment_header;
};

// Picks the layout and the header bands that go with it. The return is settled first and ignores
// the print options. For the statement, the two options act independently: portrait with heading
// gives VIQV, H4LQ and H4VC, while neither gives LIQV, HDLQ and HDVC.
LayoutBands layout_bands(bool declaration) {
    if (declaration)
        return {.layout = "LIDI"_cc, .statement_header = "DIIH"_cc, .apportionment_header = "DIIH"_cc};
    const FiscalPrintOption options = fiscal_print_options();
    const bool heading = has(options, FiscalPrintOption::HeadingAndNumbering);
    return {.layout = has(options, FiscalPrintOption::Portrait) ? "VIQV"_cc : "LIQV"_cc,
            .statement_header = heading ? "H4LQ"_cc : "HDLQ"_cc,
            .apportionment_header = heading ? "H4VC"_cc : "HDVC"_cc};
}

/// In a year kept in euro the return's amounts print in whole euros; the company's decimals come back afterwards.
class WholeEuroPrices {
public:
    // The setting is global to the formatting of amounts, not to one band, so the object must
    // exist before any amount is turned into text and must outlive the last band printed.
    explicit WholeEuroPrices(bool on) : on_(on) {
        if (on_)
            (void)TXIntlSet("pcl1"_cc, 0);
    }
    // Runs on every way out of the printing method, including the early returns after a band that
    // failed, so zero decimals cannot leak into later prints.
    ~WholeEuroPrices() {
        if (on_)
            set_print_precisions();
    }
    // A copy would put the decimals back when it was destroyed, while the original was still
    // printing.
    WholeEuroPrices(const WholeEuroPrices&) = delete;
    WholeEuroPrices& operator=(const WholeEuroPrices&) = delete;

private:
    bool on_;
};

int year_of(DayNumber day) { return calendar_date(day).year; }

class SettlementDataRun {
public:
    // The last day starts as the one requested; set-up replaces it in a definitive run. The
    // request is kept by reference and must outlive the object.
    explicit SettlementDataRun(const RegistersSettlementRequest& request)
        : request_(request), rules_(company_rules()), company_(session().company),
          bands_(layout_bands(request.declaration)), last_day_(request.last_day) {}

    RegistersSettlementOutcome run();

private:
    /// The numbering register, the company's VAT block and, for a definitive run, the registers' common last day;
    /// false, with the reason told, when the run cannot start.
    bool read_set_up();
    /// The day after the last settlement; without one, the first of January of the period's year.
    DayNumber first_day() const {
        // With a last settlement on 31 March the period starts on 1 April; with none and a period
        // ending on 30 June 2024 it starts on 1 January 2024. The second case depends on the last
        // day, so a definitive run must have set that day before this is called. The date comes
        // from the request, not from the session, so the answer stays the same after a closing.
        return request_.last_settlement.is_set() ? request_.last_settlement + 1
                                                 : DTDayFromYMD(year_of(last_day_), 1, 1);
    }
    // Worked out afresh at each call; the calculation and the statement get the same values
    // because the status copy and the last day no longer change after set-up.
    SettlementInputs inputs() const;
    void set_header(ReportPrint& print, FourCharCode band, ConstRecordDescriptor values);
    bool print_apportionment(ReportPrint& print);
    bool print_statement(ReportPrint& print);
    bool print_declaration(ReportPrint& print);
    void store_return();
    bool close(std::int32_t last_page);

    const RegistersSettlementRequest& request_;
    const CompanyRules rules_;
    const TBUTRecord company_;
    const LayoutBands bands_;
    DayNumber last_day_;
    // The company's status as the run began. Calculation, print and closing all use this copy, and
    // the closing compares its marks with what is stored by then.
    SystemStatus status_{};
    CompanyFixedData fixed_{};
    TBRVRecord register_{};
    RecordId register_id_ = 0;
    RegistersSettlementData data_;
    RegistersSettlement settled_;
    RegistersSettlementOutcome outcome_;
    // Set when the print's destination is not a printer; it then weighs on whether the registers
    // may be updated.
    bool problem_ = false;
};

bool SettlementDataRun::read_set_up() {
    // The session's status is refreshed before it is copied, so that the run starts from the
    // stored balances and marks rather than from those read earlier in the session.
    if (const ErrorCode read = QRMUpdate_Local_Systatus(session().status); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    status_ = session().status;
    if (const ErrorCode read = db::read(fixed_, db::current_company()); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    // Positions count from 1 in code order: a request for 2 takes the second register by code, and
    // 0 matches none.
    int n = 0;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& vat_register : registers)
        if (++n == request_.numbering_register) {
            register_ = vat_register;
            register_id_ = registers.id();
            break;
        }
    // Tested after the loop, because a scan that fails simply stops yielding records and would
    // otherwise be told to the user as a missing register.
    if (const ErrorCode read = registers.status(); read.failed()) {
        report_error(read, report_code);
        return false;
    }
    // The id is still 0 when the position lies beyond the last register, for example 4 where there
    // are three. This holds for provisional runs and for the return as well.
    if (register_id_ == 0) {
        show_message_by_code(msg::vat_year_register_missing);
        return false;
    }
    if (!request_.definitive)
        return true;
    // A definitive period ends where every register's definitive print ends, after the last settlement.
    std::optional<DayNumber> printed;
    ErrorCode same = check_registers_same_print_date(printed);
    // Agreement between the registers is not enough: their common day must exist and fall after
    // the last settlement. With a last settlement on 31 March, registers printed to 31 March are
    // refused and registers printed to 30 June are accepted.
    if (same.succeeded() &&
        (!printed || (status_.last_settlement_date.is_set() && *printed <= status_.last_settlement_date)))
        same = msg::vat_registers_not_printed;
    if (same.failed()) {
        if (same == msg::vat_registers_not_printed)
            show_message_by_code(same);
        else
            report_error(same, report_code);
        return false;
    }
    // From here on the period ends at the registers' day, whatever last day the request gave.
    last_day_ = *printed;
    return true;
}

SettlementInputs SettlementDataRun::inputs() const {
    return registers_settlement_inputs(rules_, status_, request_, last_day_);
}

// Selects the band as the layout's header and hands over its values. The register's heading is
// filled in for the two H4 bands alone, since the plain headers do not carry it.
void SettlementDataRun::set_header(ReportPrint& print, FourCharCode band, ConstRecordDescriptor values) {
    PMSetLayoutBands(print.layout(), band, keep_band, keep_band, -1);
    print.header(band, values);
    if (band == "H4LQ"_cc || band == "H4VC"_cc)
        fill_register_heading(print.record(band), std::string(register_.description.trimmed()));
}

// Must be called only when an apportionment exists, as it is dereferenced without a test. The new
// page comes after the total, so the statement starts on a sheet of its own.
bool SettlementDataRun::print_apportionment(ReportPrint& print) {
    const Apportionment& a = *settled_.apportionment;
    set_header(print, bands_.apportionment_header, bands::liqv::Hdvc{.date = last_day_});
    // The VAT apportioned before this period plus this period's: 1,200 carried and 300 now print
    // as 1,500. The status copy predates the closing, so the period is not counted twice.
    const Amount progressive =
        sum_amounts(rules_, half_of(status_.apportioned_takings_vat, get_selected_year_currency(rules_)), a.vat);
    return print_apportioned_takings<bands::liqv::Rgvc, bands::liqv::Fovc>(print, a, progressive, "RGVC"_cc,
                                                                           "FOVC"_cc) &&
           print.new_page();
}

bool SettlementDataRun::print_statement(ReportPrint& print) {
    if (settled_.apportionment && !print_apportionment(print))
        return false;
    set_header(print, bands_.statement_header,
               bands::liqv::Hdlq{.title = Text<50>(program_text("PLPE"_cc)),
                                 .comment = request_.description,
                                 .first_day = first_day(),
                                 .last_day = last_day_});
    // A register whose VAT is zero gets no line. The first band that fails ends the statement, and
    // the false result later keeps the period open.
    for (const SettlementRegister& r : data_.collected.registers)
        if (!r.summary.vat.is_zero() && !print.band("RGLQ"_cc, bands::liqv::Rglq{.code = r.record.code,
                                                                                 .description = r.record.description,
                                                                                 .vat = r.summary.vat}))
            return false;
    for (const DeferredLine& line : deferred_lines)
        if (!(data_.deferred.*line.amount).is_zero() &&
            !print.band("ACLQ"_cc, labelled<bands::liqv::Aclq>(program_text(line.text), data_.deferred.*line.amount)))
            return false;
    const SettlementFigures& f = settled_.figures;
    if (!print.band("DIIP"_cc, bands::liqv::Diip{.vat_payable = f.vat_payable,
                                                 .split_payment_vat = f.split_payment_vat,
                                                 .vat_payable_total = f.vat_payable_with_split_payment,
                                                 .vat_deducted = f.vat_deducted,
                                                 .period_debit = f.period_debit,
                                                 .period_credit = f.period_credit,
                                                 .credit_used_now = f.credit_used_now,
                                                 .previous_debit = f.previous_debit,
                                                 .previous_credit = f.previous_credit,
                                                 .annual_credit_deducted = f.annual_credit_deducted,
                                                 .total_due = f.total_due,
                                                 .total_credit = f.total_credit,
                                                 .quarterly_interest = f.quarterly_interest,
                                                 .advance_paid = f.advance_paid,
                                                 .amount_due = f.amount_due,
                                                 .to_pay = f.to_pay}))
        return false;
    const SettlementInputs in = inputs();
    // The credit table is left out when there is neither a credit to offset nor any use of it in
    // this period.
    if (in.credit_for_offsetting.is_zero() && request_.credit_used_now.is_zero())
        return true;
    // Offsetting already recorded and that of this period are shown as one figure. With 1,000
    // available, 200 used before, 100 now and 300 used in settlements, the table shows 300 used in
    // offsetting and 400 left.
    const Amount used = sum_amounts(rules_, in.credit_used_in_offsetting, request_.credit_used_now);
    return print.band("CTLQ"_cc, bands::liqv::Ctlq{
                                     .available = in.credit_for_offsetting,
                                     .used_in_offsetting = used,
                                     .used_in_settlements = f.credit_used_in_settlements,
                                     .rest = diff_amounts(rules_, diff_amounts(rules_, in.credit_for_offsetting, used),
                                                          f.credit_used_in_settlements),
                                 });
}

bool SettlementDataRun::print_declaration(ReportPrint& print) {
    // The return shows no apportionment: the user still hears that the takings' VAT could not be told.
    if (settled_.apportionment && settled_.apportionment->takings_without_basis)
        (void)show_message_by_code(msg::settlement_takings_without_purchases);
    // Created before the band is filled, because the letter-spaced copies are made at the decimals
    // in force at that moment; it lasts until the method returns.
    const WholeEuroPrices whole(get_selected_year_currency(rules_) == AccountCurrency::Euro);
    bands::lidi::Diiv summary;
    fill_declaration_band(rules_, company_, status_.vat_year.get(), get_vat_period_of_date(rules_, last_day_),
                          settled_.figures, summary);
    // Has to follow the filling of the band, since it makes its copies from the figures already
    // there.
    fill_spaced_form_fields(summary);
    PMSetLayoutBands(print.layout(), "DIIH"_cc, keep_band, "DIIV"_cc, -1);
    print.header("DIIH"_cc, {});
    if (!print.band("DIIV"_cc, summary))
        return false;
    // The second sheet: the taxpayer who signs.
    PMSetLayoutBands(print.layout(), "DIH2"_cc, keep_band, "DII2"_cc, -1);
    // The second sheet's header is put in place before the page is turned, so that the new page
    // belongs to it.
    print.header("DIH2"_cc, {});
    if (!print.new_page())
        return false;
    return print.band("DII2"_cc, bands::lidi::Dii2{.name = Text<60>(summary.name.trimmed().substr(0, 60)),
                                                   .tax_code = summary.tax_code,
                                                   .spaced_tax_code = summary.spaced_tax_code});
}

/// The return's data go to the table of the VAT models, for the telematic file.
void SettlementDataRun::store_return() {
    // An answer other than 0 leaves without storing anything, and the outcome keeps its return
    // number of 0.
    if (show_message_box(program_text("GFDD"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    // Built from the settled figures, not from the printed band, whose copies are already
    // formatted for paper.
    const TBDPRecord record = settlement_return_record(rules_, company_, status_.vat_year.get(),
                                                       get_vat_period_of_date(rules_, last_day_), settled_.figures);
    std::int32_t number = 0;
    if (write_vat_model_record(record, &number).failed()) {
        (void)show_message_by_code(msg::settlement_data_return_not_stored);
        return;
    }
    outcome_.stored_return = number;
    (void)show_message_box(TXFormat(program_text("GFDN"_cc), number), 0, ButtonSet::Continue);
}

// Returns true only once the transaction has succeeded; a refusal by the user and a failure both
// leave the period reported as open.
bool SettlementDataRun::close(std::int32_t last_page) {
    if (show_message_box(program_text("SLP1"_cc), 1, ButtonSet::NoYes) != 0)
        return false;
    RegistersPeriodClosing closing =
        registers_period_closing(status_, last_day_, data_, settled_, request_.credit_used_now);
    // Without numbered headings the closing keeps its defaults, register 0 and no last page, so no
    // page number is recorded for the register.
    if (has(fiscal_print_options(), FiscalPrintOption::HeadingAndNumbering)) {
        closing.numbering_register = register_id_;
        closing.last_page = last_page;
    }
    ErrorCode closed = ok;
    {
        // The scope ends with this block, before any message is shown. If the state could not be
        // declared, the closing is not attempted and counts as not stored.
        const ClientStateScope state(report_code);
        closed =
            state.declared() ? close_registers_period(rules_, closing) : ErrorCode(msg::settlement_data_not_stored);
    }
    // Only now that the transaction has ended may a box wait for the user.
    if (closed.failed()) {
        // The two expected refusals are told by message alone. Any other error is also reported
        // with its own code, and the user then hears that the settlement was not stored.
        if (closed != msg::settlement_data_changed_meanwhile && closed != msg::settlement_data_not_stored)
            report_error(closed, report_code);
        show_message_by_code(
            closed == msg::settlement_data_changed_meanwhile ? closed : ErrorCode(msg::settlement_data_not_stored));
        return false;
    }
    return true;
}

RegistersSettlementOutcome SettlementDataRun::run() {
    if (!read_set_up())
        return outcome_;
    bool printed = false;
    {
        ReportPrint print({.report = report_code,
                           .layout = bands_.layout,
                           .total = db::progress_total(TBRVRecord::archive_code),
                           .tab_separated_file = request_.tab_separated_file});
        // A print that did not start, for instance because its dialog was cancelled, keeps its own
        // outcome and still reaches the journal entry below.
        if (!print.started()) {
            outcome_.print = print.outcome();
        } else {
            // The numbered sheets: a print that did not reach the printer closes nothing.
            problem_ = !is_printer_destination(print.destination());
            // Continues the register's sheets: with 42 as the last page printed, the statement
            // starts at 43. The return has its own form and takes no number from the register.
            if (!request_.declaration)
                (void)PMSetPageNumber(print.job(), register_.last_printed_page.get() + 1);
            std::int32_t counter = 0;
            // The callback counts progress and returns false once the user cancels, which stops
            // the reading.
            const ErrorCode collected = collect_registers_settlement(rules_, fixed_, status_, request_.definitive,
                                                                     first_day(), last_day_, data_, [&] {
                                                                         print.progress(++counter);
                                                                         return !print.cancelled();
                                                                     });
            if (collected.failed()) {
                report_error(collected, report_code);
                outcome_.print = PrintOutcome::Failed;
            } else {
                settled_ = settle_registers(rules_, data_, inputs());
                outcome_.figures = settled_.figures;
                // A cancelled reading need not come back as an error, so cancellation is tested
                // separately. The figures are then worked out from what was read, but no band is
                // printed and nothing can be closed.
                bool whole = !print.cancelled();
                whole = whole && (request_.declaration ? print_declaration(print) : print_statement(print));
                // Read before the print is finished, while the job still stands on the statement's
                // last sheet; the closing may store it as the register's last page.
                const std::int32_t last_page = print.job().page_number;
                outcome_.print =
                    request_.declaration ? print.finish() : print.finish(FooterFlag::BelowLastBand | FooterFlag::ZLine);
                // Both halves are needed: all bands were accepted and the print itself completed.
                printed = whole && outcome_.print == PrintOutcome::Completed;
                if (printed && request_.declaration && request_.prepares_return)
                    store_return();
                // Only a definitive statement that reached the numbered sheets whole closes the period.
                if (printed && request_.definitive && !request_.declaration && register_update_allowed(problem_))
                    outcome_.closed = close(last_page);
            }
        }
    }
    // Written after the print object is gone. A print that was not whole is marked as cancelled,
    // and the closed bit is set only if the closing succeeded.
    QRMAdd2Journal(report_code, outcome_.closed ? journal_closed : 0, first_day().value(), last_day_.value(),
                   journal_report | (printed ? 0 : journal_cancelled));
    return outcome_;
}

} // namespace

// Each call builds a new object, so no figures pass from one run to the next; the temporary lives
// to the end of the statement, within the lifetime of the caller's request.
RegistersSettlementOutcome print_settlement_data(const RegistersSettlementRequest& request) {
    return SettlementDataRun(request).run();
}
