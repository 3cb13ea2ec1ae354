// The print of a stored settlement: its registers' totals at each rate from its summary records, then its statement,
// with the takings of each register apportioned again by the purchases for resale of the year up to the settlement, and
// the figures as the settlement stored them. The settlement is locked while it prints; a definitive print is marked in
// one transaction once the user has confirmed it.
#include "app/fiscal/settlement/settlement_print.h"

#include "app/fiscal/registers/registers.h"
#include "app/fiscal/settlement/settled_period_print.h"
#include "app/fiscal/settlement/settlement_data.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/core/tbut.h"
#include "records/rules/amounts.h"
#include "records/tables/tbai.h"
#include "records/tables/tbpi.h"
#include "records/tables/tbrv.h"
#include "resources/database/messages.h"
#include "resources/fiscal/settlement_print.h"
#include "resources/fiscal/vat_settlement.h"
#include "resources/fiscal/vat_year.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Identifies the report when it is opened, in error reports and in the journal event.
constexpr FourCharCode report_code = "STLP"_cc;
// Tags the error report when the settlement record cannot be written back.
constexpr FourCharCode write_failure_tag = "PULQ"_cc;
/// Bits of the journal event of a print.
constexpr std::uint32_t journal_confirmed = 1u << 27;

/// The deferred and cash-accounting VAT of the settlement, in the order they print.
struct DeferredLine {
    // The key of the line's label in the program's dictionary.
    FourCharCode text;
    // Which amount of the settlement record the line shows, so that one loop can print them all.
    Amount TBLQRecord::*amount;
};
// Adding a line here is enough to print it; print_figures leaves out the lines whose amount is
// zero.
constexpr DeferredLine deferred_lines[] = {
    {"IDDF"_cc, &TBLQRecord::deferred_vat},      {"IDES"_cc, &TBLQRecord::deferred_vat_now_payable},
    {"IDAF"_cc, &TBLQRecord::deferred_credit},   {"IDAS"_cc, &TBLQRecord::deferred_credit_now_deductible},
    {"IKDF"_cc, &TBLQRecord::cash_basis_vat},    {"IKES"_cc, &TBLQRecord::cash_basis_vat_now_payable},
    {"IKAF"_cc, &TBLQRecord::cash_basis_credit}, {"IKAS"_cc, &TBLQRecord::cash_basis_credit_now_deductible},
};

/// The band codes of the sheets in use.
struct SettlementBands {
    // The codes must all belong to the same layout, which is why they are chosen together in
    // bands_for.
    FourCharCode layout;
    FourCharCode summary_header;
    FourCharCode register_header;
    FourCharCode rate_row;
    FourCharCode register_total;
    FourCharCode statement_header;
    FourCharCode apportionment_header;
};

// Orientation and heading are independent choices. Portrait with a heading gives layout VIQV and
// summary header H4PV, and without a heading HRPW. The statement and apportionment headers depend
// on the heading alone.
SettlementBands bands_for(FiscalPrintOption options) {
    const bool portrait = has(options, FiscalPrintOption::Portrait);
    const bool heading = has(options, FiscalPrintOption::HeadingAndNumbering);
    return {
        .layout = portrait ? "VIQV"_cc : "LIQV"_cc,
        .summary_header = heading ? (portrait ? "H4PV"_cc : "H4PX"_cc) : (portrait ? "HRPW"_cc : "HRPY"_cc),
        .register_header = portrait ? "HRPV"_cc : "HRPX"_cc,
        .rate_row = portrait ? "RIRV"_cc : "RIRX"_cc,
        .register_total = portrait ? "FOVX"_cc : "FORX"_cc,
        .statement_header = heading ? "H4LQ"_cc : "HDLQ"_cc,
        .apportionment_header = heading ? "H4VC"_cc : "HDVC"_cc,
    };
}

// One print of one stored settlement, from reading to marking. An object serves a single run,
// because read_set_up appends to its registers and print_statement changes their summaries.
class SettlementPrint {
public:
    // Members are initialised in the order of their declaration: half_ needs rules_ and bands_
    // needs options_, so those must stay declared first.
    explicit SettlementPrint(const SettlementPrintRequest& request)
        : request_(request), rules_(company_rules()), half_(get_selected_year_currency(rules_)),
          company_(session().company), options_(fiscal_print_options()), bands_(bands_for(options_)) {}

    SettlementPrintOutcome run();

private:
    // Content that is neither StatementOnly nor SummaryOnly makes both this and has_statement
    // true, and both sections print.
    bool has_summary() const { return request_.content != SettlementPrintContent::StatementOnly; }
    bool has_statement() const { return request_.content != SettlementPrintContent::SummaryOnly; }

    /// The registers, the numbering one and the settlement's summary records; a message when one is missing.
    ErrorCode read_set_up();
    void fill_heading(ReportPrint& print, FourCharCode band);
    bool print_summary(ReportPrint& print);
    bool print_statement(ReportPrint& print);
    bool print_registers(ReportPrint& print, const PeriodSettlement& settled);
    bool print_figures(ReportPrint& print);
    ErrorCode mark_in_transaction(std::int32_t last_page);

    // Held by reference, so the request must live as long as the print.
    const SettlementPrintRequest& request_;
    const CompanyRules rules_;
    const AccountCurrency half_;
    // A copy, so the print keeps the same company data from start to end even if the session's
    // changes.
    const TBUTRecord company_;
    const FiscalPrintOption options_;
    const SettlementBands bands_;
    // The system status as it was before printing; mark_in_transaction compares it with the stored
    // one.
    SystemStatus status_{};
    TBLQRecord settlement_{};
    RecordId settlement_id_ = 0;
    // The register whose page numbers this print continues, read before printing and compared
    // again before marking.
    TBRVRecord numbering_{};
    RecordId numbering_id_ = 0;
    /// The registers with the settlement's totals, and the summary records of each, in the order of their codes.
    SettlementData data_;
    // Runs parallel to data_.registers: records_[i] belongs to register i.
    std::vector<std::vector<TBPIRecord>> records_;
    // VAT codes already looked up for their descriptions; an empty value means that none was
    // found.
    std::map<std::string, std::optional<TBAIRecord>> codes_;
};

// Rebuilds from the stored summary records the same per-register totals that a calculation
// collects from the journal, so that settle_period can work on either. The errors it returns are
// sorted into messages and reports by run.
ErrorCode SettlementPrint::read_set_up() {
    // The session's status is refreshed first, so that the copy taken for the later comparison is
    // current.
    TRY(QRMUpdate_Local_Systatus(session().status));
    status_ = session().status;
    settlement_id_ = TRY_VALUE(db::find(settlement_, VatSettlementKey::by_number, Int32(request_.settlement)));
    if (settlement_id_ == 0)
        return msg::settlement_print_none_stored;
    // The request names the numbering register by its place in code order, counted from 1: 3 means
    // the third register. A place below 1 or past the end leaves numbering_id_ at 0 and ends in
    // the message below.
    int position = 0;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& record : registers) {
        if (++position == request_.numbering_register) {
            numbering_ = record;
            numbering_id_ = registers.id();
        }
        SettlementRegister& r = data_.registers.emplace_back(SettlementRegister{.record = record});
        r.summary.vat_register = record.code;
        r.summary.type = record.type.get();
        r.summary.activity = record.activity_code;
    }
    TRY(registers.status());
    if (numbering_id_ == 0)
        return msg::settlement_print_register_missing;
    // Sized once the registers are all known, so that both lists share the same index.
    records_.resize(data_.registers.size());
    for (std::size_t i = 0; i < data_.registers.size(); ++i) {
        SettlementRegister& r = data_.registers[i];
        RegisterVatSummary& s = r.summary;
        db::Scan<TBPIRecord> summaries(VatSummaryKey::by_settlement, Int32(request_.settlement), r.record.code);
        bool first = true;
        for (const TBPIRecord& record : summaries) {
            // The takings of the period are kept under no rate, before the register's rates.
            if (first && record.vat_code.is_blank()) {
                // This record supplies the takings and is then skipped, so it neither adds to the
                // VAT totals nor prints as a rate.
                r.takings = half_of(record.period_taxable, half_);
                first = false;
                continue;
            }
            first = false;
            const auto add = [&](const AmountPair& pair, Amount& to) {
                add_amount_cur(rules_, half_of(pair, half_), to);
            };
            add(record.period_vat, s.vat);
            // Split-payment VAT is stored apart from the period's VAT, while the summary's VAT
            // must include it: 100.00 and 22.00 give 122.00. It is also kept on its own in the
            // next step.
            add(record.split_payment_vat, s.vat);
            add(record.split_payment_vat, s.split_payment_vat);
            add(record.period_taxable, s.ordinary_taxable);
            add(record.period_eu_taxable, s.integrative_taxable);
            add(record.period_eu_self_invoiced, s.eu_self_invoiced_taxable);
            add(record.period_out_of_scope, s.out_of_scope_taxable);
            // Kept for print_summary, which prints one row for each record.
            records_[i].push_back(record);
        }
        TRY(summaries.status());
    }
    // The resale purchases serve to apportion takings, which the statement alone needs. Stopping
    // at this settlement keeps later purchases from changing how its takings are spread.
    if (has_statement())
        TRY(load_resale_purchases(rules_, settlement_.vat_year.get(), data_.resale_purchases, request_.settlement));
    return ok;
}

/// The H4 headers carry the register heading of the register whose pages the print continues.
void SettlementPrint::fill_heading(ReportPrint& print, FourCharCode band) {
    // Looks up the band's fields in the print; in this class that happens after the band has been
    // set as header. A band without fields, or sheets without the heading option, are left as they
    // are.
    const RecordDescriptor record = print.record(band);
    if (!record.fields.empty() && has(options_, FiscalPrintOption::HeadingAndNumbering))
        fill_register_heading(record, std::string(numbering_.description.trimmed()));
}

// Prints for each register its heading, a row for each rate and a total. It returns false when a
// band fails or the user cancels, which keeps run from marking anything.
bool SettlementPrint::print_summary(ReportPrint& print) {
    PMSetLayoutBands(print.layout(), bands_.summary_header, keep_band, bands_.rate_row, -1);
    print.header(bands_.summary_header, bands::liqv::H4px{.period = settlement_.description,
                                                          .first_day = settlement_.first_day,
                                                          .last_day = settlement_.last_day});
    fill_heading(print, bands_.summary_header);
    for (std::size_t i = 0; i < data_.registers.size(); ++i) {
        const TBRVRecord& vat_register = data_.registers[i].record;
        // Counts registers against the total given when the print was opened.
        print.progress(static_cast<std::int32_t>(i + 1));
        if (print.cancelled())
            return false;
        // A register without records still gets its heading and a total of zeros. The description
        // is cut to the 24 characters that the band holds.
        if (!print.band(bands_.register_header,
                        bands::liqv::Hrpx{.code = vat_register.code,
                                          .description = Text<24>(vat_register.description.view().substr(0, 24))}))
            return false;
        bands::liqv::Forx total{};
        for (const TBPIRecord& record : records_[i]) {
            bands::liqv::Rirx row{.vat_code = record.vat_code,
                                  .taxable = half_of(record.period_taxable, half_),
                                  .vat = half_of(record.period_vat, half_),
                                  .non_deductible = half_of(record.period_non_deductible, half_),
                                  .deferred_vat = half_of(record.deferred_vat, half_)};
            // Matches the VAT that read_set_up gives the register, where split payment is included
            // too.
            add_amount_cur(rules_, half_of(record.split_payment_vat, half_), row.vat);
            // The trimmed code is the key, so each code is looked up once however many registers
            // use it.
            const auto [place, added] = codes_.try_emplace(std::string(record.vat_code.trimmed()));
            if (added) {
                TBAIRecord code;
                // A lookup that finds nothing does not stop the print: the row goes out without a
                // description.
                if (db::value_or_reported(db::find(code, VatCodeKey::by_code, record.vat_code)) != 0)
                    place->second = code;
            }
            if (place->second)
                row.description = Text<24>(place->second->description.view().substr(0, 24));
            if (!print.band(bands_.rate_row, row))
                return false;
            // The totals add up the very amounts shown in the rows, so the printed column agrees
            // with its sum.
            add_amount_cur(rules_, row.taxable, total.taxable);
            add_amount_cur(rules_, row.vat, total.vat);
            add_amount_cur(rules_, row.non_deductible, total.non_deductible);
            add_amount_cur(rules_, row.deferred_vat, total.deferred_vat);
        }
        if (!print.band(bands_.register_total, total))
            return false;
    }
    return true;
}

bool SettlementPrint::print_registers(ReportPrint& print, const PeriodSettlement& settled) {
    return print_settled_registers<bands::liqv::Atlq, bands::liqv::Rglq, bands::liqv::Aclq>(
        print, settled, company_, "ATLQ"_cc, "RGLQ"_cc, "ACLQ"_cc);
}

// Takes the amounts from the stored settlement and not from the recomputed PeriodSettlement, so
// the sheet shows what was settled at the time.
bool SettlementPrint::print_figures(ReportPrint& print) {
    const TBLQRecord& s = settlement_;
    for (const DeferredLine& line : deferred_lines)
        if (!(s.*line.amount).is_zero() &&
            !print.band("ACLQ"_cc, labelled<bands::liqv::Aclq>(program_text(line.text), s.*line.amount)))
            return false;
    // A debt below the minimum payment was carried, and nothing is paid.
    const Amount& minimum = half_of(status_.minimum_vat_payment, half_);
    // The amount due is shown as stored, while the amount to pay drops to zero below the minimum.
    // With a minimum of 25.00, a debt of 20.00 prints 20.00 due and nothing to pay; a debt of
    // exactly 25.00 is paid.
    const bands::liqv::Diip figures{
        .vat_payable = s.vat_payable,
        .split_payment_vat = s.split_payment_vat,
        .vat_payable_total = sum_amounts(rules_, s.vat_payable, s.split_payment_vat),
        .vat_deducted = s.vat_deducted,
        .period_debit = s.period_debit,
        .period_credit = s.period_credit,
        .credit_used_now = s.period_credit_offset,
        .previous_debit = s.previous_debit,
        .previous_credit = s.previous_credit,
        .annual_credit_deducted = s.annual_credit_deducted,
        .total_due = s.total_due,
        .total_credit = s.total_credit,
        .quarterly_interest = s.quarterly_interest,
        .advance_paid = s.advance_paid,
        .amount_due = s.amount_to_pay,
        .to_pay = s.amount_to_pay < minimum ? Amount() : s.amount_to_pay,
    };
    if (!print.band("DIIP"_cc, figures))
        return false;
    // The block on the credit for offsetting is left out when its three amounts are all zero, and
    // that counts as success.
    if (s.credit_for_offsetting.is_zero() && s.credit_used_in_offsetting.is_zero() &&
        s.credit_used_in_settlements.is_zero())
        return true;
    // The rest is worked out here: 1,000.00 available, less 300.00 used in offsetting and 200.00
    // used in settlements, leaves 500.00.
    return print.band(
        "CTLQ"_cc,
        bands::liqv::Ctlq{
            .available = s.credit_for_offsetting,
            .used_in_offsetting = s.credit_used_in_offsetting,
            .used_in_settlements = s.credit_used_in_settlements,
            .rest = diff_amounts(rules_, diff_amounts(rules_, s.credit_for_offsetting, s.credit_used_in_offsetting),
                                 s.credit_used_in_settlements),
        });
}

// Prints the apportionment pages first, then the statement with its registers and figures. It
// needs the resale purchases, which read_set_up loads when has_statement is true.
bool SettlementPrint::print_statement(ReportPrint& print) {
    const bool per_activity = company_.has_several_activities.get() == YesNo::Yes;
    // The inputs are left at their defaults because the figures computed here are not used: the
    // apportionments and the register lines are what the print takes from the result. The call
    // also alters data_, which print_summary no longer reads for its amounts.
    const PeriodSettlement settled = settle_period(rules_, company_, per_activity, data_, SettlementInputs{});
    // Each takings register's apportionment on a page of its own, its footer with the apportioned VAT of the year
    // so far: what the earlier settlements had apportioned, and this one's.
    Amount progressive = settlement_.earlier_apportioned_vat;
    for (const RegisterApportionment& apportioned : settled.apportionments) {
        // With 500.00 apportioned earlier and two registers of 120.00 and 80.00, the footers show
        // 620.00 and then 700.00.
        progressive = sum_amounts(rules_, progressive, apportioned.apportionment.vat);
        PMSetLayoutBands(print.layout(), bands_.apportionment_header, keep_band, "RGVC"_cc, -1);
        print.header(bands_.apportionment_header, bands::liqv::Hdvc{.date = settlement_.last_day});
        fill_heading(print, bands_.apportionment_header);
        // The new page after each apportionment also gives the statement a fresh sheet to start
        // on.
        if (!print_apportioned_takings<bands::liqv::Rgvc, bands::liqv::Fovc>(print, apportioned.apportionment,
                                                                             progressive, "RGVC"_cc, "FOVC"_cc) ||
            !print.new_page())
            return false;
    }
    // The bands are switched again because the apportionment pages, or the summary, have set their
    // own.
    PMSetLayoutBands(print.layout(), bands_.statement_header, keep_band, "RGLQ"_cc, -1);
    print.header(bands_.statement_header, bands::liqv::Hdlq{.title = Text<50>(program_text("PLPE"_cc)),
                                                            .comment = settlement_.description,
                                                            .first_day = settlement_.first_day,
                                                            .last_day = settlement_.last_day});
    fill_heading(print, bands_.statement_header);
    return print_registers(print, settled) && print_figures(print);
}

// Reads the records again inside the transaction and writes just when they still agree with what
// was printed. Every early return leaves before the commit.
ErrorCode SettlementPrint::mark_in_transaction(std::int32_t last_page) {
    db::Transaction transaction;
    SystemStatus status;
    TRY(QRMUpdate_Local_Systatus(status));
    TBLQRecord now;
    TRY(db::read(now, settlement_id_));
    TBRVRecord numbering;
    TRY(db::read(numbering, numbering_id_));
    // Another workstation has printed the settlement or the register, settled another period or opened the next VAT
    // year since this print began.
    if (now.flags.get() != settlement_.flags.get() || now.printed_on != settlement_.printed_on ||
        numbering.code != numbering_.code || numbering.last_printed_page != numbering_.last_printed_page ||
        status.last_settlement_date != status_.last_settlement_date || status.vat_year != status_.vat_year)
        return msg::settlement_printed_meanwhile;
    // Page numbers are carried forward for sheets that bear the register's heading and numbering;
    // other sheets leave the register's last page untouched.
    if (has(options_, FiscalPrintOption::HeadingAndNumbering)) {
        numbering.last_printed_page = Int32(last_page);
        TRY(db::put(numbering, numbering_id_));
    }
    // A print of the summary alone can advance the page number but does not mark the settlement as
    // printed.
    if (has_statement()) {
        // Added to the flags already there, so the settlement's other flags survive.
        now.flags = now.flags.get() | SettlementFlags::PrintedDefinitively;
        now.printed_on = DTToday();
        // Reported here under its own tag, because run shows the user a general message that does
        // not tell which write failed.
        if (const ErrorCode written = db::put(now, settlement_id_); written.failed()) {
            report_error(written, write_failure_tag);
            return written;
        }
    }
    TRY(QRMWrite_Systatus(status));
    TRY(transaction.commit());
    // The session takes the new status over after the commit, so a failed transaction does not
    // reach it.
    session().status = status;
    return ok;
}

// Reads, locks, prints, asks and marks, in that order. The printing object is closed before the
// question is put, and the record lock is held until the function returns, so it covers the
// marking too.
SettlementPrintOutcome SettlementPrint::run() {
    SettlementPrintOutcome outcome;
    if (const ErrorCode refused = read_set_up(); refused.failed()) {
        // These two are conditions that the user can understand and get a plain message; anything
        // else is an error and is reported under the report's code.
        if (refused == msg::settlement_print_none_stored || refused == msg::settlement_print_register_missing)
            (void)show_message_by_code(refused);
        else
            report_error(refused, report_code);
        return outcome;
    }
    // The settlement stays as it is while it prints.
    const db::RecordLock lock(TBLQRecord::archive_code, settlement_id_);
    if (lock.status().failed()) {
        (void)show_message_by_code(lock.status() == ER_RECORD_LOCKED ? ErrorCode(msg::record_locked) : lock.status());
        return outcome;
    }
    bool printed = false;
    bool problem = false;
    // Stays 0 when the print does not start, but then printed is false as well and nothing is
    // marked.
    std::int32_t last_page = 0;
    {
        ReportPrint print({.report = report_code,
                           .layout = bands_.layout,
                           .total = std::max(1, static_cast<int>(data_.registers.size())),
                           .tab_separated_file = request_.tab_separated_file});
        if (!print.started()) {
            // The function goes on from here to the journal, which records the print as cancelled.
            outcome.print = print.outcome();
        } else {
            // The numbered sheets: a print that did not reach the printer marks nothing.
            problem = !is_printer_destination(print.destination());
            (void)PMSetPageNumber(print.job(), numbering_.last_printed_page.get() + 1);
            // Tells whether all the requested content came out. A section that fails keeps the
            // later ones from starting.
            bool whole = !has_summary() || print_summary(print);
            // Each section ends its page with the line that closes the sheet.
            if (whole && has_summary() && has_statement())
                whole = PMPrintPageFooter(print.job(), FooterFlag::BelowLastBand | FooterFlag::ZLine).succeeded() &&
                        print.new_page();
            // The statement is skipped after a failed summary, and a request without a statement
            // passes straight through.
            whole = whole && (!has_statement() || print_statement(print));
            // Read before the print is finished, while the job is still open. If the register
            // stood at page 14 and this print takes three pages, they are numbered 15 to 17, and
            // 17 is what gets stored.
            last_page = print.job().page_number;
            // Called for an incomplete print as well, since its result is the outcome reported to
            // the caller.
            outcome.print = print.finish(FooterFlag::BelowLastBand | FooterFlag::ZLine);
            printed = whole && outcome.print == PrintOutcome::Completed;
        }
    }
    // A settlement already marked is not marked again by a print of its statement.
    const bool already_marked = has_statement() && has(settlement_.flags.get(), SettlementFlags::PrintedDefinitively);
    // Set once the user has agreed, so the journal can tell a confirmed print from one that needed
    // no question.
    bool asked = false;
    // The tests run from left to right, so register_update_allowed is consulted just for a
    // complete print that was requested as definitive. It is told whether the output went
    // somewhere other than a printer.
    if (printed && request_.definitive && register_update_allowed(problem) && !already_marked) {
        // A no leaves everything as it was, and no trace of the print.
        if (show_message_box(program_text("SLP1"_cc), 1, ButtonSet::NoYes) != 0)
            return outcome;
        asked = true;
        // A failed marking does not undo the print. The user learns either that something changed
        // meanwhile or, for any other failure, that the print was not stored.
        if (const ErrorCode marked = mark_in_transaction(last_page); marked.failed())
            (void)show_message_by_code(
                marked == msg::settlement_printed_meanwhile ? marked : ErrorCode(msg::settlement_print_not_stored));
        else
            outcome.marked = true;
    }
    // The confirmed bit follows the user's answer and not the success of the marking, which
    // outcome.marked reports. A print that was not completed in full is journalled as cancelled.
    QRMAdd2Journal(report_code, asked ? journal_confirmed : 0, settlement_.first_day.value(),
                   settlement_.last_day.value(), journal_report | (printed ? 0 : journal_cancelled));
    return outcome;
}

} // namespace

// The printing object lives just for this call, so its reference to the request stays good
// throughout.
SettlementPrintOutcome print_periodic_settlement(const SettlementPrintRequest& request) {
    return SettlementPrint(request).run();
}

// Gives the settlements from the highest number down. The list is emptied first, so what the
// caller had in it is lost even when the read fails.
ErrorCode stored_settlements(std::vector<TBLQRecord>& settlements) {
    settlements.clear();
    db::Scan<TBLQRecord> scan(VatSettlementKey::by_number);
    for (const TBLQRecord& record : scan)
        settlements.push_back(record);
    // Checked before the reversal: after a failed read, the list holds the records read so far,
    // still in ascending order.
    TRY(scan.status());
    std::ranges::reverse(settlements);
    return ok;
}
