// The run of the periodic VAT settlement: the registers read, their takings apportioned, the figures printed and, in a
// definitive run, stored once the print has ended whole and the user has agreed.
#include "app/fiscal/registers/registers.h"
#include "app/fiscal/settlement/settled_period_print.h"
#include "app/fiscal/settlement/settlement.h"
#include "app/fiscal/settlement/settlement_data.h"
#include "app/fiscal/settlement/settlement_store.h"
#include "app/ledger/procedures/accounting_resets.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "resources/fiscal/vat_settlement.h"

#include <algorithm>

namespace {

constexpr FourCharCode report_code = "CALP"_cc;
constexpr FourCharCode year_end_text = "CLAN"_cc;

/// What December's settlement tells of the balance it carries into the next year: a credit (the text of the year-end
/// event), a debt below the minimum payment, or none: a debt to be paid, or nothing at all.
FourCharCode year_end_message(const Amount& carried) {
    // A carried balance of 120 gives the credit text, one of -15 the text for a small debt, and
    // zero the third. The sign alone decides, so the caller must pass the balance carried over and
    // not the amount to pay.
    if (carried.is_positive())
        return year_end_text;
    return carried.is_negative() ? "CLAD"_cc : "CLAZ"_cc;
}
/// Bits of the journal event of a run.
constexpr std::uint32_t journal_confirmed = 1u << 27;

/// The amount texts of the deferred and cash-accounting VAT, in the order they print.
struct DeferredLine {
    FourCharCode text;
    Amount SettlementFigures::*amount;
};
// Each row pairs the code of a text with the figure it labels, and print_figures walks the table
// from top to bottom. A new figure needs a row here and no other change to the printing.
constexpr DeferredLine deferred_lines[] = {
    {"IDDF"_cc, &SettlementFigures::deferred_sales},
    {"IDES"_cc, &SettlementFigures::deferred_sales_now_payable},
    {"IDAF"_cc, &SettlementFigures::deferred_purchases},
    {"IDAS"_cc, &SettlementFigures::deferred_purchases_now_deductible},
    {"IKDF"_cc, &SettlementFigures::cash_basis_sales},
    {"IKES"_cc, &SettlementFigures::cash_basis_sales_now_payable},
    {"IKAF"_cc, &SettlementFigures::cash_basis_purchases},
    {"IKAS"_cc, &SettlementFigures::cash_basis_purchases_now_deductible},
};

int year_of(DayNumber day) { return calendar_date(day).year; }

// One run of the settlement, used once: run loads the state, checks it, collects and settles the
// data, prints, and then may store. The private methods read members that run fills on the way, so
// they depend on its order of steps: inputs needs status_, and the printing methods need data_ and
// settled_.
class SettlementRun {
public:
    explicit SettlementRun(const SettlementRequest& request)
        : request_(request), rules_(company_rules()), company_(session().company) {}

    SettlementOutcome run();

private:
    /// The checks that refuse the run before its print.
    ErrorCode refusal() const;
    /// The day after the last settlement; without one, the first of January of the period's year.
    DayNumber first_day() const {
        // A last settlement on 31 March makes this one start on 1 April. Without one, a period
        // ending on 30 June 2023 starts on 1 January 2023.
        return request_.last_settlement.is_set() ? request_.last_settlement + 1
                                                 : DTDayFromYMD(year_of(request_.last_day), 1, 1);
    }
    SettlementPeriod period() const;
    SettlementInputs inputs() const;
    /// The takings of each register that apportions them, spread over the rates of the purchases for resale.
    bool print_apportionments(ReportPrint& print);
    bool print_overdue_items(ReportPrint& print);
    /// The registers with their VAT, after pro-rata.
    bool print_registers(ReportPrint& print);
    bool print_figures(ReportPrint& print);
    void store();

    // Held by reference, so the caller's request must outlive the run.
    const SettlementRequest& request_;
    const CompanyRules rules_;
    const TBUTRecord company_;
    // A copy taken after the session's status is brought up to date. The checks, the figures and
    // the record to store all work from this one copy.
    SystemStatus status_{};
    CompanyFixedData fixed_{};
    // Filled by collect_settlement. The overdue items and the store read it too, so it must stay
    // as collected until the run ends.
    SettlementData data_;
    PeriodSettlement settled_;
    SettlementOutcome outcome_;
    // Set once the user agrees to store, before the store is tried. It reaches the journal whether
    // or not the store then succeeds.
    bool confirmed_ = false;
};

ErrorCode SettlementRun::refusal() const {
    // The last day may fall in the current VAT year or the next one: with a VAT year of 2023,
    // dates in 2023 and 2024 pass and one in 2022 is refused. status_ must have been loaded before
    // this is called.
    const int year = year_of(request_.last_day);
    if (year != status_.vat_year.get() && year != status_.vat_year.get() + 1)
        return msg::settlement_date_outside_vat_year;
    // A settlement of one activity covers part of the company's VAT, so it can be printed but not
    // stored as the definitive one.
    if (request_.definitive && request_.one_activity)
        return msg::settlement_definitive_for_one_activity;
    return ok;
}

SettlementPeriod SettlementRun::period() const {
    SettlementPeriod period{
        .first_day = first_day(), .last_day = request_.last_day, .overdue_cutoff = one_year_before(request_.last_day)};
    // The activity is chosen from 1 to 4 and the array counts from 0. Clamping keeps the index
    // within 0 to 3: a request of 0 takes the first code and one of 9 the fourth. Without
    // one_activity the field keeps its default.
    if (request_.one_activity)
        period.activity = company_.activity_codes[static_cast<std::size_t>(std::clamp(request_.activity, 1, 4) - 1)];
    return period;
}

SettlementInputs SettlementRun::inputs() const {
    // The amounts held in the status go through half_of with the currency of the selected year, so
    // that they can be added to the figures of the period. The credit used now comes from the
    // request and is taken as it is.
    const AccountCurrency half = get_selected_year_currency(rules_);
    return {.in_units = !request_.exact,
            .first_period = get_vat_period_of_date(rules_, request_.last_day).is_first,
            .deducts_advance = request_.deducts_advance,
            .carried_balance = half_of(status_.period_vat_credit, half),
            .december_advance = half_of(status_.december_advance, half),
            .quarterly_interest = status_.quarterly_interest,
            .minimum_payment = half_of(status_.minimum_vat_payment, half),
            .credit_for_offsetting = half_of(status_.credit_for_offsetting, half),
            .credit_used_in_offsetting = half_of(status_.credit_used_in_offsetting, half),
            .credit_used_in_settlements = half_of(status_.credit_used_in_settlements, half),
            .credit_used_now = request_.credit_used_now};
}

bool SettlementRun::print_apportionments(ReportPrint& print) {
    // The running total starts from the VAT already apportioned in earlier periods. With 100
    // carried and registers of 30 and 20, the pages show 130 and then 150, since each register's
    // VAT is added before its page is printed.
    const Amount earlier = half_of(status_.apportioned_takings_vat, get_selected_year_currency(rules_));
    Amount progressive = earlier;
    for (const RegisterApportionment& apportioned : settled_.apportionments) {
        const Apportionment& a = apportioned.apportionment;
        progressive = sum_amounts(rules_, progressive, a.vat);
        if (!print.print("HVCL"_cc) || !print_apportioned_takings<bands::calp::Rvcl, bands::calp::Fvcl>(
                                           print, a, progressive, "RVCL"_cc, "FVCL"_cc))
            return false;
        // Each register's apportionment fills a page of its own.
        if (!print.new_page())
            return false;
    }
    return true;
}

// For each register the whole list of overdue items is walked and those with its code are printed,
// so the items come out grouped by register whatever their order in the list.
bool SettlementRun::print_overdue_items(ReportPrint& print) {
    const AccountCurrency half = get_selected_year_currency(rules_);
    for (const SettlementRegister& r : data_.registers) {
        Amount total;
        bool any = false;
        for (const OverdueItem& overdue : data_.overdue) {
            const DBFDRecord& item = overdue.item;
            if (item.vat_register != r.record.code)
                continue;
            // The heading waits for the first item that belongs to the register, so a register
            // without overdue items prints neither heading nor total.
            if (!any && !print.band("HRKX"_cc, bands::calp::Hrkx{.register_name = r.record.description}))
                return false;
            any = true;
            total = sum_amounts(rules_, total, half_of(item.balance, half));
            // The item becomes chargeable one year after its VAT date: one dated 10 May 2022 shows
            // 10 May 2023.
            if (!print.band("RIKX"_cc, bands::calp::Rikx{.party = item.party,
                                                         .document_number = item.document_number,
                                                         .vat_date = item.vat_date,
                                                         .chargeable_from = one_year_after(item.vat_date),
                                                         .balance = half_of(item.balance, half)}))
                return false;
        }
        if (any && !print.band("FOKX"_cc, bands::calp::Fokx{.balance = total}))
            return false;
    }
    return true;
}

bool SettlementRun::print_registers(ReportPrint& print) {
    return print_settled_registers<bands::calp::Atcl, bands::calp::Rgcl, bands::calp::Accl>(
        print, settled_, company_, "ATCL"_cc, "RGCL"_cc, "ACCL"_cc);
}

bool SettlementRun::print_figures(ReportPrint& print) {
    const SettlementFigures& f = settled_.figures;
    // Amounts of zero print no line, so a company without deferred or cash-accounting VAT goes
    // straight to the statement. A band that fails ends the method with false, which keeps the run
    // from storing.
    for (const DeferredLine& line : deferred_lines)
        if (!(f.*line.amount).is_zero() &&
            !print.band("ACCL"_cc, labelled<bands::calp::Accl>(program_text(line.text), f.*line.amount)))
            return false;
    const VatPeriodOfDay vat_period = get_vat_period_of_date(rules_, request_.last_day);
    const bands::calp::Dicl figures{.year = Int16(static_cast<std::int16_t>(status_.vat_year.get())),
                                    .month = Int16(static_cast<std::int16_t>(vat_period.month)),
                                    .quarter = Int16(static_cast<std::int16_t>(vat_period.quarter)),
                                    .sales_taxable = f.sales_taxable,
                                    .sales_integrative = f.sales_integrative,
                                    .purchases_taxable = f.purchases_taxable,
                                    .purchases_integrative = f.purchases_integrative,
                                    .vat_payable = f.vat_payable,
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
                                    .split_payment_vat = f.split_payment_vat,
                                    .amount_due = f.amount_due,
                                    .to_pay = f.to_pay};
    if (!print.band("DICL"_cc, figures))
        return false;
    // Built again from status_ and the request, neither of which has changed since settle_period
    // was given the same inputs, so this band agrees with the figures above it.
    const SettlementInputs in = inputs();
    // Without a credit to offset, and with none used now, the band is left out. That counts as
    // success, so the print is still whole.
    if (in.credit_for_offsetting.is_zero() && request_.credit_used_now.is_zero())
        return true;
    // What the request uses now is added to what was used before, since the status does not hold
    // it yet. With 1000 available, 200 used earlier, 100 used now and 50 used in settlements, the
    // band shows 300 used and a rest of 650.
    const Amount used = sum_amounts(rules_, in.credit_used_in_offsetting, request_.credit_used_now);
    return print.band("CTCL"_cc, bands::calp::Ctcl{
                                     .available = in.credit_for_offsetting,
                                     .used_in_offsetting = used,
                                     .used_in_settlements = f.credit_used_in_settlements,
                                     .rest = diff_amounts(rules_, diff_amounts(rules_, in.credit_for_offsetting, used),
                                                          f.credit_used_in_settlements),
                                 });
}

// Called for a definitive run whose print ended whole, once that print has been closed. Each early
// return leaves outcome_.stored as it was, which is how the caller sees that nothing was stored.
void SettlementRun::store() {
    // Overdue items need a causal to be recorded with, so its absence stops the store before the
    // user is asked. Without overdue items a blank causal does no harm.
    if (!data_.overdue.empty() && fixed_.overdue_vat_causal.is_blank()) {
        (void)show_message_by_code(msg::settlement_overdue_causal_missing);
        return;
    }
    // An answer of 0 goes on to the store; any other leaves the settlement as a print alone.
    if (show_message_box(program_text("CLP1"_cc), 1, ButtonSet::NoYes) != 0)
        return;
    confirmed_ = true;
    // Gathers what store_settlement needs from the members as they were when the print was made,
    // so what is stored matches what was printed. data points into this object and is valid as
    // long as the run is.
    SettlementToStore settlement{
        .record = prepare_settlement_record(rules_, status_, outcome_.figures, request_.description, first_day(),
                                            request_.last_day),
        .data = &data_,
        .figures = outcome_.figures,
        .takings = settled_.takings,
        .apportioned_vat = settled_.apportioned_vat,
        .credit_used_now = request_.credit_used_now,
        .last_settlement_date = status_.last_settlement_date,
        .vat_year = status_.vat_year.get(),
        .overdue_causal = fixed_.overdue_vat_causal,
    };
    ErrorCode stored = ok;
    {
        // The store is tried only if the scope could declare its state; otherwise the result is
        // the plain "not stored" error. The inner block ends the scope before any message is
        // shown.
        const ClientStateScope state(report_code);
        stored = state.declared() ? store_settlement(rules_, settlement) : ErrorCode(msg::settlement_not_stored);
    }
    // Only now that the transaction has ended may a box wait for the user.
    if (stored.failed()) {
        // The two messages of the settlement itself are meant for the user and skip the error
        // report. Any other error is reported with its own code first, and the user then gets the
        // general "not stored" message.
        if (stored != msg::settlement_changed_meanwhile && stored != msg::settlement_not_stored)
            report_error(stored, report_code);
        (void)show_message_by_code(stored == msg::settlement_changed_meanwhile ? stored
                                                                               : ErrorCode(msg::settlement_not_stored));
        return;
    }
    // On success the code carries a value, which goes to the caller as the result of the store.
    outcome_.stored = static_cast<std::int32_t>(stored.value());
    // Tested on status_, the copy from before the store, so the year it looks at is the one being
    // closed. The message follows the sign of the balance carried over, and the journal gets an
    // event of its own for the year's end.
    if (closes_vat_year(status_, request_.last_day)) {
        (void)show_message_box(program_text(year_end_message(settlement.figures.carried_balance())), 0,
                               ButtonSet::Continue);
        QRMAdd2Journal(year_end_text, 0, request_.last_day.value());
    }
}

SettlementOutcome SettlementRun::run() {
    // The status is refreshed before it is copied, because the checks and the carried balances
    // depend on it. The early returns from here to the start of the print leave the outcome at its
    // defaults and write nothing to the journal.
    if (const ErrorCode read = QRMUpdate_Local_Systatus(session().status); read.failed()) {
        report_error(read, report_code);
        return outcome_;
    }
    status_ = session().status;
    if (const ErrorCode refused = refusal(); refused.failed()) {
        (void)show_message_by_code(refused);
        return outcome_;
    }
    if (const ErrorCode read = db::read(fixed_, db::current_company()); read.failed()) {
        report_error(read, report_code);
        return outcome_;
    }
    bool printed = false;
    {
        // The print lives in this block alone, so it is finished and destroyed before store asks
        // the user anything or opens its transaction.
        ReportPrint print({.report = report_code, .total = db::progress_total(TBRVRecord::archive_code)});
        if (!print.started()) {
            outcome_.print = print.outcome();
            return outcome_;
        }
        std::int32_t counter = 0;
        const ErrorCode collected =
            collect_settlement(rules_, fixed_, period(), year_of(request_.last_day), data_, [&] {
                print.progress(++counter);
                return !print.cancelled();
            });
        if (collected.failed()) {
            report_error(collected, report_code);
            outcome_.print = PrintOutcome::Failed;
            return outcome_;
        }
        const bands::calp::Hdcl heading{
            .period = request_.description, .first_day = first_day(), .last_day = request_.last_day};
        // A company with several activities is settled by activity even when the request does not
        // single one out. The figures go into the outcome at once, so the caller receives them
        // from a provisional or cancelled run too.
        settled_ = settle_period(rules_, company_,
                                 request_.one_activity || company_.has_several_activities.get() == YesNo::Yes, data_,
                                 inputs());
        outcome_.figures = settled_.figures;
        // From here on whole tells whether each step so far has succeeded. The && chains skip the
        // remaining bands after the first failure, yet control still reaches finish, so the print
        // is closed in either case.
        bool whole = !print.cancelled();
        if (whole && !data_.overdue.empty()) {
            // The items that became chargeable after twelve months have pages of their own, with their heading.
            PMSetLayoutBands(print.layout(), "HRKY"_cc, keep_band, "RIKX"_cc, -1);
            print.header("HRKY"_cc, bands::calp::Hrky{.period = heading.period,
                                                      .first_day = heading.first_day,
                                                      .last_day = heading.last_day});
            whole = print_overdue_items(print);
            // The layout and the heading go back to those of the settlement before the new page is
            // asked for, so that the page after the overdue items carries the right heading. The
            // switch is made even if those items failed to print.
            PMSetLayoutBands(print.layout(), "HDCL"_cc, keep_band, "RGCL"_cc, -1);
            print.header("HDCL"_cc, heading);
            whole = whole && print.new_page();
        } else {
            print.header(heading);
        }
        whole = whole && print_apportionments(print) && print_registers(print) && print_figures(print);
        outcome_.print = print.finish();
        // Both tests are needed: whole covers the bands sent by this run, and the outcome of
        // finish covers the end of the print itself.
        printed = whole && outcome_.print == PrintOutcome::Completed;
    }
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    // A print that was cancelled or did not end whole stores nothing.
    if (request_.definitive && printed)
        store();
    // Written for provisional and definitive runs alike, after the store, so that it can tell
    // whether the user agreed. A print that did not end whole is marked as cancelled. The first
    // day comes from the request, so storing does not shift it.
    QRMAdd2Journal(report_code, confirmed_ ? journal_confirmed : 0, (first_day()).value(), request_.last_day.value(),
                   journal_report | (printed ? 0 : journal_cancelled));
    return outcome_;
}

} // namespace

// The run object lasts for this one call, and so does its reference to the request.
SettlementOutcome calc_periodic_vat_settlement(const SettlementRequest& request) {
    return SettlementRun(request).run();
}

// The credit for offsetting less what has gone to offsetting and to settlements: 1000 less 200 and
// 50 leaves 750. It reads the session's status as it stands, without refreshing it, and does not
// count a credit that a request is about to use.
Amount residual_offsetting_credit() {
    const CompanyRules rules = company_rules();
    const AccountCurrency half = get_selected_year_currency(rules);
    const SystemStatus& status = session().status;
    return diff_amounts(rules,
                        diff_amounts(rules, half_of(status.credit_for_offsetting, half),
                                     half_of(status.credit_used_in_offsetting, half)),
                        half_of(status.credit_used_in_settlements, half));
}
