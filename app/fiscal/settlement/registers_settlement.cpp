/*
 * Collects a VAT period's totals register by register, settles them into the figures of the
 * return, stores the closing of the period and fills the return's record and printed band.
 * collect_registers_settlement gathers the data either from stored running totals or afresh from
 * dates; settle_registers adds the apportioned takings and the deferred VAT and computes the
 * figures. registers_period_closing then takes a snapshot of figures and status, which
 * close_registers_period checks against the database again before it writes in one transaction.
 * The record, the band and its letter-spaced boxes are filled from the same figures, the boxes
 * last because they are made from the band. Stored amounts are pairs with one half per currency,
 * and the selected year's currency picks the half that is read or written.
 */
#include "app/fiscal/settlement/registers_settlement.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/international.h"
#include "records/ledger/dbfd.h"
#include "records/rules/amounts.h"
#include "records/tables/tbpi.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/registers.h"
#include "resources/fiscal/settlement_data.h"
#include "resources/fiscal/vat_models.h"

#include <algorithm>
#include <span>

namespace {

/// The register's running summaries of the period, as its definitive prints added them up.
ErrorCode add_running_summaries(const CompanyRules& rules, SettlementRegister& r) {
    // Amounts of different currencies must not be mixed in one sum, so the half is chosen once and
    // used for every amount below.
    const AccountCurrency half = get_selected_year_currency(rules);
    RegisterVatSummary& s = r.summary;
    db::Scan<TBPIRecord> summaries(VatSummaryKey::by_register, r.record.code);
    for (const TBPIRecord& summary : summaries) {
        // The summaries of stored settlements belong to their settlements.
        if (summary.settlement.get() != 0)
            continue;
        add_amount_cur(rules, half_of(summary.period_vat, half), s.vat);
        // The whole taxable goes in here first, and the three special parts are taken out after
        // the loop. With a taxable of 1000 that holds 200, 50 and 30 of them, 720 remains as
        // ordinary.
        add_amount_cur(rules, half_of(summary.period_taxable, half), s.ordinary_taxable);
        add_amount_cur(rules, half_of(summary.period_eu_taxable, half), s.integrative_taxable);
        add_amount_cur(rules, half_of(summary.period_eu_self_invoiced, half), s.eu_self_invoiced_taxable);
        add_amount_cur(rules, half_of(summary.period_out_of_scope, half), s.out_of_scope_taxable);
    }
    // The loop itself reports no failure, so the scan is asked afterwards; otherwise a broken read
    // would pass partial sums on as complete.
    TRY(summaries.status());
    // The running taxable holds the other three parts.
    for (const Amount* apart : {&s.integrative_taxable, &s.eu_self_invoiced_taxable, &s.out_of_scope_taxable})
        subtract_amount_cur(rules, *apart, s.ordinary_taxable);
    return ok;
}

// Reads what the definitive prints have already stored and does not go back to the journal, which
// is why it takes no period days. When progress asks to stop, it also returns ok, with takings and
// deferred VAT not yet collected, so the caller has to know from its own callback that the data
// are incomplete.
ErrorCode collect_definitive(const CompanyRules& rules, const SystemStatus& status, RegistersSettlementData& data,
                             const std::function<bool()>& progress) {
    SettlementData& collected = data.collected;
    TRY(load_running_resale_purchases(rules, status.vat_year.get(), collected.resale_purchases));
    {
        // The registers are loaded completely first, and this scan ends with its block before the
        // summaries of each register are scanned.
        db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
        for (const TBRVRecord& record : registers) {
            // The reference is good only until the next emplace_back, which may move the vector's
            // elements, so it is used within this pass alone.
            SettlementRegister& r = collected.registers.emplace_back(SettlementRegister{.record = record});
            r.summary.vat_register = record.code;
            r.summary.type = record.type.get();
            r.summary.activity = record.activity_code;
        }
        TRY(registers.status());
    }
    // Works on the finished vector, whose elements no longer move, so the references handed on
    // stay valid.
    for (SettlementRegister& r : collected.registers) {
        if (progress && !progress())
            return ok;
        TRY(add_running_summaries(rules, r));
    }
    const AccountCurrency half = get_selected_year_currency(rules);
    // The takings are one total kept in the company's status and not per register;
    // settle_registers later gives it to a single register.
    data.takings = half_of(status.period_apportioned_takings, half);
    // Here the deferred VAT comes from the status totals, whereas a provisional run adds it up
    // from the items and their rows.
    data.deferred = {.deferred_vat = half_of(status.period_deferred_vat, half),
                     .payable_vat = half_of(status.period_payable_vat, half),
                     .deferred_credit = half_of(status.period_deferred_credit, half),
                     .deductible_credit = half_of(status.period_deductible_credit, half)};
    return ok;
}

/// The deferred VAT of the items dated in the period, and what their collections due in it made chargeable.
ErrorCode collect_deferred(const CompanyRules& rules, DayNumber first_day, DayNumber last_day,
                           PeriodDeferredVat& deferred) {
    // Two separate sums are built: the items count by their own date, the rows by their due date.
    // An item dated in January with a row due in March adds to the deferred VAT of January's
    // period and to the payable VAT of March's.
    const AccountCurrency half = get_selected_year_currency(rules);
    {
        // Purchases go to the credit side and every other register type to the debit side; the
        // rows below are split in the same way.
        db::Scan<DBFDRecord> items(DeferredVatKey::by_date,
                                   {DeferredVatKey::by_date(first_day), DeferredVatKey::by_date(last_day)});
        for (const DBFDRecord& item : items)
            add_amount_cur(rules, half_of(item.vat, half),
                           item.register_type.get() == RegisterType::Purchases ? deferred.deferred_credit
                                                                               : deferred.deferred_vat);
        TRY(items.status());
    }
    db::Scan<DBRDRow> rows(DeferredVatRowKey::by_due_date,
                           {DeferredVatRowKey::by_due_date(first_day), DeferredVatRowKey::by_due_date(last_day)});
    for (const DBRDRow& row : rows)
        add_amount_cur(rules, half_of(row.vat, half),
                       row.register_type.get() == RegisterType::Purchases ? deferred.deductible_credit
                                                                          : deferred.payable_vat);
    // The function ends with the scan's own status, so a failed read of the rows is reported after
    // the loop.
    return rows.status();
}

// Lets collect_settlement work out the registers for the given days, then completes what it does
// not put in data itself: the single total of takings and the deferred VAT.
ErrorCode collect_provisional(const CompanyRules& rules, const CompanyFixedData& fixed, const SystemStatus& status,
                              DayNumber first_day, DayNumber last_day, RegistersSettlementData& data,
                              const std::function<bool()>& progress) {
    const SettlementPeriod period{.first_day = first_day,
                                  .last_day = last_day,
                                  .overdue_cutoff = {},
                                  .activity = std::nullopt,
                                  .after_register_prints = true};
    TRY(collect_settlement(rules, fixed, period, status.vat_year.get(), data.collected, progress));
    // The takings of every register of apportioned takings are one total: what the registers' prints have kept since
    // the last settlement, and the journal's after them.
    data.takings = half_of(status.period_apportioned_takings, get_selected_year_currency(rules));
    // No test of the register type is made here: whatever takings a register carries are added.
    for (const SettlementRegister& r : data.collected.registers)
        add_amount_cur(rules, r.takings, data.takings);
    return collect_deferred(rules, first_day, last_day, data.deferred);
}

/// What of a register's totals the period settles: its VAT and its four taxable parts.
RegisterVatSummary settled_part(const RegisterVatSummary& s) {
    // Fields not named here take their defaults, so any deferred amounts in a register's own
    // summary are dropped. They would otherwise count twice, since settle_registers adds the
    // company's deferred VAT as two summaries of its own.
    return {.vat_register = s.vat_register,
            .type = s.type,
            .activity = s.activity,
            .vat = s.vat,
            .ordinary_taxable = s.ordinary_taxable,
            .integrative_taxable = s.integrative_taxable,
            .eu_self_invoiced_taxable = s.eu_self_invoiced_taxable,
            .out_of_scope_taxable = s.out_of_scope_taxable};
}

/// The twelve amounts of the period and of the year of a running summary, the year's grown by the period's.
struct PeriodToYear {
    // Pointers to members let one loop handle every pair of amounts, whichever record it is
    // applied to.
    AmountPair TBPIRecord::*period;
    AmountPair TBPIRecord::*year;
};
// move_running_summaries_to_year clears and carries just what is listed here. A period amount
// added to the record needs a row too, or it would run on into the next period.
constexpr PeriodToYear period_to_year[] = {
    {&TBPIRecord::period_taxable, &TBPIRecord::year_taxable},
    {&TBPIRecord::period_vat, &TBPIRecord::year_vat},
    {&TBPIRecord::period_non_deductible, &TBPIRecord::year_non_deductible},
    {&TBPIRecord::period_eu_taxable, &TBPIRecord::year_eu_taxable},
    {&TBPIRecord::period_eu_self_invoiced, &TBPIRecord::year_eu_self_invoiced},
    {&TBPIRecord::period_out_of_scope, &TBPIRecord::year_out_of_scope},
};

// Empties the period amounts of the running summaries into the year's, so that the next period
// starts from zero. It opens no transaction and relies on the one of close_in_transaction, without
// which a failure halfway would leave some summaries moved and others not.
ErrorCode move_running_summaries_to_year(const CompanyRules& rules) {
    const AccountCurrency half = get_selected_year_currency(rules);
    // The records are copied out with their ids and written back after the scan has ended, so no
    // record changes while the scan is still walking over them.
    std::vector<std::pair<RecordId, TBPIRecord>> running;
    {
        // Settlement 0 marks a running summary, the same test by which add_running_summaries
        // leaves out those of stored settlements.
        db::Scan<TBPIRecord> summaries(VatSummaryKey::by_settlement, Int32(0));
        for (const TBPIRecord& summary : summaries)
            running.emplace_back(summaries.id(), summary);
        TRY(summaries.status());
    }
    for (auto& [id, summary] : running) {
        for (const PeriodToYear& pair : period_to_year) {
            // The year must take the amount before the next line clears it. A period of 300 on a
            // year of 900 leaves 1200 in the year and nothing in the period.
            add_amount_cur(rules, half_of(summary.*pair.period, half), half_of(summary.*pair.year, half));
            summary.*pair.period = {};
        }
        TRY(db::put(summary, id));
    }
    return ok;
}

/// Another workstation has settled, moved the VAT year or printed a register further since the run began.
ErrorCode changed_meanwhile(const RegistersPeriodClosing& closing, const SystemStatus& status) {
    // The closing carries the year and date that were in force when its figures were made; if
    // either differs now, those figures no longer fit the stored totals.
    if (status.vat_year.get() != closing.vat_year || status.last_settlement_date != closing.last_settlement_date)
        return msg::settlement_data_changed_meanwhile;
    // The print dates are read again too. If the run closes at 31 March and one register has since
    // been printed to 15 April, the dates are apart and the closing is refused.
    std::optional<DayNumber> printed;
    const ErrorCode same = check_registers_same_print_date(printed);
    // Registers that no longer agree and registers that agree on another day both become the same
    // message. With no registers at all, printed stays empty and the check passes.
    if (same == msg::vat_registers_not_printed || (printed && *printed != closing.last_day))
        return msg::settlement_data_changed_meanwhile;
    // What remains is ok or a failure of the scan, which is passed on unchanged.
    return same;
}

// Every write of the closing shares one transaction, and commit is reached only when each step
// before it has succeeded. The order matters: the check comes before the first write, and the
// status is changed in a local copy that is stored once complete.
ErrorCode close_in_transaction(const CompanyRules& rules, const RegistersPeriodClosing& closing) {
    db::Transaction transaction;
    SystemStatus status;
    // The status is read afresh inside the transaction, not taken from the session, so that the
    // check and the sums below start from what is stored now.
    TRY(QRMUpdate_Local_Systatus(status));
    TRY(changed_meanwhile(closing, status));
    // The page number is stored on the one register that carries the numbering; without a last
    // page or with register 0 nothing is written.
    if (closing.last_page && closing.numbering_register != 0) {
        TBRVRecord numbering;
        TRY(db::read(numbering, closing.numbering_register));
        numbering.last_printed_page = *closing.last_page;
        TRY(db::put(numbering, closing.numbering_register));
    }
    const AccountCurrency half = get_selected_year_currency(rules);
    // Returns a reference into the pair, so assigning to pair(...) changes the status itself in
    // the currency of the selected year.
    const auto pair = [&](AmountPair& p) -> Amount& { return half_of(p, half); };
    // The carried balance and the credit used in settlements are replaced, because the figures
    // already hold the new values; the credit used in offsetting is a running total and grows by
    // what this settlement uses.
    pair(status.period_vat_credit) = closing.figures.carried_balance();
    add_amount_cur(rules, closing.credit_used_now, pair(status.credit_used_in_offsetting));
    pair(status.credit_used_in_settlements) = closing.figures.credit_used_in_settlements;
    // The flag tells that a register of apportioned takings exists, not that there were takings;
    // with none, the steps below simply add zero.
    if (closing.apportions_takings) {
        // The year takes the period's takings before the next line clears them; in the reverse
        // order they would be lost.
        add_amount_cur(rules, pair(status.period_apportioned_takings), pair(status.year_apportioned_takings));
        pair(status.period_apportioned_takings) = {};
        add_amount_cur(rules, closing.apportioned_vat, pair(status.apportioned_takings_vat));
    }
    // This is also one of the values that changed_meanwhile compares, so a snapshot taken before
    // this closing is turned away once the stored date has moved on.
    status.last_settlement_date = closing.last_day;
    // The period's deferred VAT waits in the progressive, less what of it became chargeable.
    add_amount_cur(rules, diff_amounts(rules, pair(status.period_deferred_vat), pair(status.period_payable_vat)),
                   pair(status.total_deferred_vat));
    // The difference may be negative when older items fall due. With 400 deferred and 150
    // deductible the total grows by 250; with 100 deferred and 180 deductible it falls by 80.
    add_amount_cur(rules,
                   diff_amounts(rules, pair(status.period_deferred_credit), pair(status.period_deductible_credit)),
                   pair(status.total_deferred_credit));
    // Cleared only after both totals above have been worked out from these four amounts.
    for (AmountPair* period : {&status.period_deferred_vat, &status.period_payable_vat, &status.period_deferred_credit,
                               &status.period_deductible_credit})
        pair(*period) = {};
    TRY(QRMWrite_Systatus(status));
    // The summaries are reset in the same transaction as the status, since a definitive collection
    // reads its figures from both and they must stay at the same period.
    TRY(move_running_summaries_to_year(rules));
    return transaction.commit();
}

/// The text of a figure in its box: right-aligned and letter-spaced, or asterisks when it does not fit.
template <std::size_t N>
void put_spaced(Text<N>& box, std::string_view text, bool right_aligned) {
    // Spacing doubles the length, so a box of 26 holds at most 13 characters. A figure of 6
    // characters becomes 12 and, right-aligned, gets 14 spaces in front.
    std::string spaced = letter_spaced(text);
    // A figure that was cut to fit could be read as a different amount, so an overlong one is
    // replaced whole.
    if (spaced.size() > N)
        spaced.assign(N, '*');
    else if (right_aligned)
        spaced.insert(0, N - spaced.size(), ' ');
    box = std::string_view(spaced);
}

/// Each figure of the return's band, beside its box.
struct SpacedFigure {
    // The two pointers are applied to the same band, so a box is always made from the amount
    // beside it.
    Amount bands::lidi::Diiv::*amount;
    Text<26> bands::lidi::Diiv::*box;
};
// fill_spaced_form_fields walks this table; a figure without a row here would leave its box blank.
constexpr SpacedFigure spaced_figures[] = {
    {&bands::lidi::Diiv::sales_taxable, &bands::lidi::Diiv::spaced_sales_taxable},
    {&bands::lidi::Diiv::sales_integrative, &bands::lidi::Diiv::spaced_sales_integrative},
    {&bands::lidi::Diiv::purchases_taxable, &bands::lidi::Diiv::spaced_purchases_taxable},
    {&bands::lidi::Diiv::purchases_integrative, &bands::lidi::Diiv::spaced_purchases_integrative},
    {&bands::lidi::Diiv::gold_taxable, &bands::lidi::Diiv::spaced_gold_taxable},
    {&bands::lidi::Diiv::gold_vat, &bands::lidi::Diiv::spaced_gold_vat},
    {&bands::lidi::Diiv::vat_payable, &bands::lidi::Diiv::spaced_vat_payable},
    {&bands::lidi::Diiv::vat_deducted, &bands::lidi::Diiv::spaced_vat_deducted},
    {&bands::lidi::Diiv::period_debit, &bands::lidi::Diiv::spaced_period_debit},
    {&bands::lidi::Diiv::period_credit, &bands::lidi::Diiv::spaced_period_credit},
    {&bands::lidi::Diiv::credit_used_now, &bands::lidi::Diiv::spaced_credit_used_now},
    {&bands::lidi::Diiv::tax_variations_credit, &bands::lidi::Diiv::spaced_tax_variations_credit},
    {&bands::lidi::Diiv::unpaid_vat, &bands::lidi::Diiv::spaced_unpaid_vat},
    {&bands::lidi::Diiv::overpaid_vat, &bands::lidi::Diiv::spaced_overpaid_vat},
    {&bands::lidi::Diiv::previous_debit, &bands::lidi::Diiv::spaced_previous_debit},
    {&bands::lidi::Diiv::previous_credit, &bands::lidi::Diiv::spaced_previous_credit},
    {&bands::lidi::Diiv::annual_credit_deducted, &bands::lidi::Diiv::spaced_annual_credit_deducted},
    {&bands::lidi::Diiv::total_due, &bands::lidi::Diiv::spaced_total_due},
    {&bands::lidi::Diiv::total_credit, &bands::lidi::Diiv::spaced_total_credit},
    {&bands::lidi::Diiv::special_credits, &bands::lidi::Diiv::spaced_special_credits},
    {&bands::lidi::Diiv::quarterly_interest, &bands::lidi::Diiv::spaced_quarterly_interest},
    {&bands::lidi::Diiv::advance_paid, &bands::lidi::Diiv::spaced_advance_paid},
    {&bands::lidi::Diiv::amount_due, &bands::lidi::Diiv::spaced_amount_due},
    {&bands::lidi::Diiv::to_pay, &bands::lidi::Diiv::spaced_to_pay},
};

// Decides both the currency codes of the return's record and which of the band's two currency
// marks gets the X.
bool is_second_currency_year(const CompanyRules& rules) {
    return get_selected_year_currency(rules) == AccountCurrency::Euro;
}

/// An amount at the decimals that the amounts print with, without grouping.
std::string amount_text(const Amount& amount) {
    const int decimals = international().preset_decimals[0];
    // Works on a copy, so the band keeps its unrounded amount.
    Amount rounded = amount;
    (void)DNRound(decimals, Rounding::HalfUp, rounded);
    std::string text = DNToText(rounded);
    const char point = international().decimal_point;
    const std::size_t at = text.find(point);
    // Counts the digits after the decimal point. With two decimals, 12.5 shows one digit and gets
    // one zero, giving 12.50; 12 has no point, so it gets the point and two zeros, giving 12.00.
    const int shown = at == std::string::npos ? 0 : static_cast<int>(text.size() - at - 1);
    // With no decimals preset, neither a point nor zeros are added.
    if (decimals > 0 && at == std::string::npos)
        text += point;
    if (shown < decimals)
        text.append(static_cast<std::size_t>(decimals - shown), '0');
    return text;
}

// Pads with zeros on the left and never shortens: 3 in two digits gives 03, while 123 in two
// digits stays 123.
std::string padded_number(int value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

} // namespace

// Gives a day only when all registers were last printed to the same, set date. Having no registers
// is not an error: the result is ok with an empty day, so callers must test the day as well as the
// code.
ErrorCode check_registers_same_print_date(std::optional<DayNumber>& day) {
    day.reset();
    // An empty optional means that no register was read, which is different from a register whose
    // printed date is not set.
    std::optional<DayNumber> first;
    bool apart = false;
    db::Scan<TBRVRecord> registers(VatRegisterKey::by_code);
    for (const TBRVRecord& vat_register : registers) {
        // The first register gives the date that the others are compared with. The scan goes on
        // after a mismatch, so a read failure is still found and is reported ahead of the
        // mismatch.
        if (!first)
            first = vat_register.last_printed_date;
        else if (vat_register.last_printed_date != *first)
            apart = true;
    }
    TRY(registers.status());
    if (!first)
        return ok;
    // Once the dates are known to be equal, testing the first for being set covers them all.
    if (apart || !first->is_set())
        return msg::vat_registers_not_printed;
    day = first;
    return ok;
}

ErrorCode collect_registers_settlement(const CompanyRules& rules, const CompanyFixedData& fixed,
                                       const SystemStatus& status, bool definitive, DayNumber first_day,
                                       DayNumber last_day, RegistersSettlementData& data,
                                       const std::function<bool()>& progress) {
    // Both ways of collecting add onto what is there, so leftovers of an earlier run would be
    // counted again without this reset.
    data = {};
    return definitive ? collect_definitive(rules, status, data, progress)
                      : collect_provisional(rules, fixed, status, first_day, last_day, data, progress);
}

// Changes data as it goes: the takings are added to a register's summary in place. It must
// therefore run once on each collection, as a second call would add the same takings again.
RegistersSettlement settle_registers(const CompanyRules& rules, RegistersSettlementData& data,
                                     const SettlementInputs& inputs) {
    RegistersSettlement settled;
    std::vector<SettlementRegister>& registers = data.collected.registers;
    // The takings are one total for the company, so they go to the first register of the type and
    // to no other.
    const auto first_takings = std::ranges::find_if(
        registers, [](const SettlementRegister& r) { return r.summary.type == RegisterType::ApportionedTakings; });
    if (first_takings != registers.end() && !data.takings.is_zero()) {
        // The takings join the register's taxable, less the VAT that they hold.
        Apportionment a = apportion_takings(rules, data.collected.resale_purchases, data.takings);
        RegisterVatSummary& s = first_takings->summary;
        // Takings of 1220 that hold 220 of VAT add 1000 to the taxable and 220 to the VAT, so
        // nothing of the total is lost or doubled.
        add_amount_cur(rules, diff_amounts(rules, data.takings, a.vat), s.ordinary_taxable);
        add_amount_cur(rules, a.vat, s.vat);
        settled.apportioning_register = static_cast<std::size_t>(first_takings - registers.begin());
        // Moved last, because the VAT is still read from it above. When this block is skipped the
        // apportionment stays empty, which registers_period_closing takes as no VAT.
        settled.apportionment = std::move(a);
    }
    // Built after the takings have been added, so that the copies include them.
    std::vector<RegisterVatSummary> summaries;
    for (const SettlementRegister& r : registers)
        summaries.push_back(settled_part(r.summary));
    // The company's deferred VAT of the period enters as a sales and a purchases side of no taxable.
    summaries.push_back({.type = RegisterType::Sales,
                         .deferred_vat = data.deferred.deferred_vat,
                         .deferred_now_payable = data.deferred.payable_vat});
    summaries.push_back({.type = RegisterType::Purchases,
                         .deferred_vat = data.deferred.deferred_credit,
                         .deferred_now_payable = data.deferred.deductible_credit});
    // f refers to the figures inside the result, so the change to the total credit below reaches
    // the caller.
    SettlementFigures& f = settled.figures = compute_settlement(rules, summaries, inputs);
    if (inputs.deducts_advance) {
        // The credit of the period is what it is before December's advance is deducted.
        const Amount before_advance =
            diff_amounts(rules,
                         sum_amounts(rules, sum_amounts(rules, f.period_debit, f.credit_used_now),
                                     sum_amounts(rules, f.unpaid_vat, f.previous_debit)),
                         sum_amounts(rules, sum_amounts(rules, f.period_credit, f.tax_variations_credit),
                                     sum_amounts(rules, f.previous_credit, f.annual_credit_deducted)));
        // Debits less credits: with 100 of debits and 300 of credits the balance is -200 and the
        // credit becomes 200; a positive balance leaves no credit. The other figures stay as
        // compute_settlement returned them.
        f.total_credit = before_advance.is_positive() ? Amount() : -before_advance;
    }
    return settled;
}

// Reads the status as it stood before the closing. Called after it, the credit used now would
// already be part of the stored total and would be counted again.
SettlementInputs registers_settlement_inputs(const CompanyRules& rules, const SystemStatus& status,
                                             const RegistersSettlementRequest& request, DayNumber last_day) {
    const AccountCurrency half = get_selected_year_currency(rules);
    // The request asks for exact amounts while the computation asks for whole units, hence the
    // negation.
    return {.in_units = !request.exact,
            .first_period = get_vat_period_of_date(rules, last_day).is_first,
            .deducts_advance = request.deducts_advance,
            .carried_balance = half_of(status.period_vat_credit, half),
            .december_advance = half_of(status.december_advance, half),
            .quarterly_interest = status.quarterly_interest,
            .minimum_payment = half_of(status.minimum_vat_payment, half),
            .credit_for_offsetting = half_of(status.credit_for_offsetting, half),
            .credit_used_in_offsetting = half_of(status.credit_used_in_offsetting, half),
            .credit_used_in_settlements = half_of(status.credit_used_in_settlements, half),
            .credit_used_now = request.credit_used_now};
}

// Takes the snapshot that the closing is later checked against, so status must be the one from
// which the figures were settled. The last page and its numbering register are not filled here and
// are left to the caller.
RegistersPeriodClosing registers_period_closing(const SystemStatus& status, DayNumber last_day,
                                                const RegistersSettlementData& data, const RegistersSettlement& settled,
                                                const Amount& credit_used_now) {
    return {.vat_year = status.vat_year.get(),
            .last_settlement_date = status.last_settlement_date,
            .last_day = last_day,
            .figures = settled.figures,
            .credit_used_now = credit_used_now,
            .apportions_takings = std::ranges::any_of(
                data.collected.registers,
                [](const SettlementRegister& r) { return r.summary.type == RegisterType::ApportionedTakings; }),
            .apportioned_vat = settled.apportionment ? settled.apportionment->vat : Amount()};
}

ErrorCode close_registers_period(const CompanyRules& rules, const RegistersPeriodClosing& closing) {
    // close_in_transaction works on its own copy of the status, so the session's copy is reloaded
    // whatever the outcome. The result of the reload is dropped so that it cannot hide the error
    // of the closing.
    const ErrorCode closed = close_in_transaction(rules, closing);
    // What the closing stored, or what is there after a failure.
    (void)QRMUpdate_Local_Systatus(session().status);
    return closed;
}

TBDPRecord settlement_return_record(const CompanyRules& rules, const TBUTRecord& company, int vat_year,
                                    const VatPeriodOfDay& period, const SettlementFigures& f) {
    TBDPRecord record{};
    record.kind = VatReturnKind::Periodic;
    record.tax_code = company.tax_code;
    record.vat_number = company.vat_number;
    // A person is stored as surname and first name, cut to the 24 and 20 characters of their
    // fields, and a company under its one name; the fields of the other kind stay blank.
    if (company.is_natural_person.get() == YesNo::Yes) {
        record.surname = Text<24>(company.surname.trimmed().substr(0, 24));
        record.first_name = Text<20>(company.first_name.trimmed().substr(0, 20));
    } else {
        record.name = Text<60>(company.name.trimmed());
    }
    record.year = Int16(static_cast<std::int16_t>(vat_year));
    record.month = Int16(static_cast<std::int16_t>(period.month));
    record.quarter = Int16(static_cast<std::int16_t>(period.quarter));
    const ReturnCurrency currency = is_second_currency_year(rules) ? ReturnCurrency::Euro : ReturnCurrency::Lire;
    record.currency = currency;
    record.payment_currency = currency;
    record.refund_currency = currency;
    // The flags are written out as No one by one, so the stored record does not depend on what an
    // initialised flag happens to hold.
    for (Stored<YesNo>* flag :
         {&record.has_earlier_variations, &record.is_correction, &record.is_supplement, &record.is_of_group,
          &record.is_of_group_member, &record.is_unpaid, &record.is_subcontractor, &record.settles_quarterly,
          &record.refund_for_average_rate, &record.refund_for_non_taxable, &record.refund_for_assets,
          &record.is_prepared_by_taxpayer, &record.is_prepared_by_sender, &record.is_signed_by_intermediary,
          &record.is_certified, &record.is_signed_by_certifier})
        *flag = YesNo::No;
    record.is_signed = YesNo::Yes;
    record.sales = f.sales_taxable;
    record.eu_sales = f.sales_integrative;
    record.purchases = f.purchases_taxable;
    record.eu_purchases = f.purchases_integrative;
    record.vat_payable = f.vat_payable;
    record.vat_deducted = f.vat_deducted;
    record.period_debit = f.period_debit;
    record.period_credit = f.period_credit;
    // The record's names part from those of the figures in places: the credit used now is stored
    // as a debit variation, matching its place among the debits in settle_registers.
    record.variations_debit = f.credit_used_now;
    record.variations_credit = f.tax_variations_credit;
    record.vat_unpaid = f.unpaid_vat;
    record.previous_debit = f.previous_debit;
    record.previous_credit = f.previous_credit;
    record.offsettable_credit = f.annual_credit_deducted;
    record.total_due = f.total_due;
    record.total_credit = f.total_credit;
    record.special_credits = f.special_credits;
    record.quarterly_interest = f.quarterly_interest;
    record.advance_paid = f.advance_paid;
    // Two different figures with similar names: the amount due goes into the amount to pay, and
    // the figure to pay into the amount paid. Swapping them would still compile.
    record.amount_to_pay = f.amount_due;
    record.amount_paid = f.to_pay;
    return record;
}

void fill_declaration_band(const CompanyRules& rules, const TBUTRecord& company, int vat_year,
                           const VatPeriodOfDay& period, const SettlementFigures& f, bands::lidi::Diiv& band) {
    // This empties the letter-spaced boxes as well, so fill_spaced_form_fields has to be called
    // after this function and again after each refill.
    band = {};
    // Unlike the record, the band has a single name field, so a person's surname and first name
    // are joined with a space.
    const std::string name =
        company.is_natural_person.get() == YesNo::Yes
            ? std::string(company.surname.trimmed()) + " " + std::string(company.first_name.trimmed())
            : std::string(company.name.trimmed());
    band.name = Text<80>(name);
    band.tax_code = company.tax_code;
    band.vat_number = company.vat_number;
    band.year = Int16(static_cast<std::int16_t>(vat_year));
    band.month = Int16(static_cast<std::int16_t>(period.month));
    band.quarter = Int16(static_cast<std::int16_t>(period.quarter));
    (is_second_currency_year(rules) ? band.euro_mark : band.lire_mark) = Text<1>("X");
    band.sales_taxable = f.sales_taxable;
    band.sales_integrative = f.sales_integrative;
    band.purchases_taxable = f.purchases_taxable;
    band.purchases_integrative = f.purchases_integrative;
    band.vat_payable = f.vat_payable;
    band.vat_deducted = f.vat_deducted;
    band.period_debit = f.period_debit;
    band.period_credit = f.period_credit;
    band.credit_used_now = f.credit_used_now;
    band.tax_variations_credit = f.tax_variations_credit;
    band.unpaid_vat = f.unpaid_vat;
    band.previous_debit = f.previous_debit;
    band.previous_credit = f.previous_credit;
    band.annual_credit_deducted = f.annual_credit_deducted;
    band.total_due = f.total_due;
    band.total_credit = f.total_credit;
    band.special_credits = f.special_credits;
    band.quarterly_interest = f.quarterly_interest;
    band.advance_paid = f.advance_paid;
    band.amount_due = f.amount_due;
    band.to_pay = f.to_pay;
}

// Makes the boxes from the plain fields of the same band, which must be filled already. Figures
// are set to the right edge of their box, codes and dates to the left.
void fill_spaced_form_fields(bands::lidi::Diiv& band) {
    for (const SpacedFigure& figure : spaced_figures)
        put_spaced(band.*figure.box, amount_text(band.*figure.amount), true);
    put_spaced(band.spaced_tax_code, band.tax_code.trimmed(), false);
    put_spaced(band.spaced_vat_number, band.vat_number.trimmed(), false);
    // In a year kept in lire this mark is blank, so its box stays empty too.
    put_spaced(band.spaced_euro, band.euro_mark.trimmed(), false);
    // Zero means that the value does not apply and leaves the box blank, for the month and the
    // quarter as well. Month 3 is first padded to 03 and then spaced.
    put_spaced(band.spaced_year, band.year.get() == 0 ? "" : padded_number(band.year.get(), 4), false);
    put_spaced(band.spaced_month, band.month.get() == 0 ? "" : padded_number(band.month.get(), 2), false);
    put_spaced(band.spaced_quarter, band.quarter.get() == 0 ? "" : padded_number(band.quarter.get(), 1), false);
}

// Puts a space before each character, not after it, so the text is exactly twice as long and ends
// on its last character; a right-aligned figure thus touches the edge of its box. Empty text stays
// empty.
std::string letter_spaced(std::string_view text) {
    std::string spaced;
    spaced.reserve(text.size() * 2);
    for (const char c : text) {
        spaced += ' ';
        spaced += c;
    }
    return spaced;
}
