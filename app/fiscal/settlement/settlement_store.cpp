/*
 * Stores a finished settlement as one unit and prepares the record that is printed beforehand.
 * store_settlement opens the transaction and runs SettlementWriter, which reads the status block
 * again, checks it against the marks of the run, moves the balances on and inserts the settlement.
 * The number which that insert yields then keys the summary rows and the resale rows, so it has to
 * come before them; the overdue items are closed last. A failing step returns at once and leaves
 * the transaction uncommitted. Amount pairs are read and written in the half of the selected
 * year's currency.
 */
#include "app/fiscal/settlement/settlement_store.h"

#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/tables/tbic.h"
#include "records/tables/tbpi.h"
#include "resources/fiscal/vat_settlement.h"

namespace {

/// The text of the collection rows that make the VAT of an item open for over a year chargeable.
const Text<10> overdue_document_number(">12 MESI");

int year_of(DayNumber day) { return calendar_date(day).year; }

// Holds references to the rules and the settlement, so both must outlive it; store_settlement uses
// it as a temporary within one expression.
class SettlementWriter {
public:
    // in_vat_year_ decides which set of counters takes the figures. With VAT year 2024 open, a
    // period ending 31 January 2025 goes to the "_next" fields, and one ending 30 November 2024 to
    // the plain ones.
    SettlementWriter(const CompanyRules& rules, const SettlementToStore& settlement)
        : rules_(rules), s_(settlement), half_(get_selected_year_currency(rules)),
          in_vat_year_(year_of(settlement.record.last_day) == settlement.vat_year) {}

    // On success the returned code carries the settlement's number as its value; on failure it
    // carries the error of the step that stopped.
    ErrorCode write() {
        SystemStatus status;
        TRY(QRMUpdate_Local_Systatus(status));
        // Another workstation may have stored a settlement, or opened the next VAT year, since this run read them.
        if (status.last_settlement_date != s_.last_settlement_date || status.vat_year.get() != s_.vat_year)
            return msg::settlement_changed_meanwhile;
        // A copy, because the progressive is taken anew from the status just read. It must be
        // worked out before update_status raises the same counter: with 4 stored, record and
        // status both end at 5, whereas the reverse order would give the record 6.
        TBLQRecord record = s_.record;
        record.progressive = static_cast<std::int16_t>(
            (in_vat_year_ ? status.last_vat_progressive : status.last_vat_progressive_next).get() + 1);
        const bool year_end = closes_vat_year(status, record.last_day);
        update_status(status, year_end);
        TRY(QRMWrite_Systatus(status));

        db::Request<TBLQRecord> insert;
        insert.record = record;
        const std::int32_t number = TRY_VALUE(insert.insert());
        TRY(write_summaries(number));
        TRY(write_resale_purchases(number));
        TRY(close_overdue_items());
        return number;
    }

private:
    Amount& half(AmountPair& pair) const { return half_of(pair, half_); }
    // Adds to what the pair already holds, where an assignment through half() replaces it.
    void add_to(AmountPair& pair, const Amount& amount) const { add_amount_cur(rules_, amount, half(pair)); }

    // Three kinds of change meet here: balances carried forward are replaced, totals of the year
    // are added to, and period figures are set to zero for the next period. vat_year itself is not
    // advanced.
    void update_status(SystemStatus& status, bool year_end) const {
        const SettlementFigures& f = s_.figures;
        half(status.period_vat_credit) = f.carried_balance();
        add_to(status.credit_used_in_offsetting, s_.credit_used_now);
        half(status.credit_used_in_settlements) = f.credit_used_in_settlements;
        add_to(in_vat_year_ ? status.year_apportioned_takings : status.year_apportioned_takings_next, s_.takings);
        half(status.period_apportioned_takings) = {};
        add_to(status.apportioned_takings_vat, s_.apportioned_vat);
        status.last_settlement_date = s_.record.last_day;
        for (AmountPair* pair : {&status.period_deferred_vat, &status.period_payable_vat,
                                 &status.period_deferred_credit, &status.period_deductible_credit})
            half(*pair) = {};
        // The running totals move by the net of the period: with 500 newly deferred and 300 of
        // deferred VAT now payable, the total rises by 200. It falls when more becomes payable
        // than is deferred.
        const Amount deferred = diff_amounts(rules_, f.deferred_sales, f.deferred_sales_now_payable);
        const Amount deferred_credit = diff_amounts(rules_, f.deferred_purchases, f.deferred_purchases_now_deductible);
        add_to(in_vat_year_ ? status.total_deferred_vat : status.total_deferred_vat_next, deferred);
        add_to(in_vat_year_ ? status.total_deferred_credit : status.total_deferred_credit_next, deferred_credit);
        Int16& progressive = in_vat_year_ ? status.last_vat_progressive : status.last_vat_progressive_next;
        progressive = static_cast<std::int16_t>(progressive.get() + 1);
        // A year end implies in_vat_year_, since closes_vat_year asks for the same year. The
        // additions above have therefore gone to the plain fields, which the steps below copy or
        // clear.
        if (!year_end)
            return;
        // December's balance is the credit that the next year starts from.
        half(status.annual_vat_credit_next) = half(status.period_vat_credit);
        half(status.credit_for_offsetting) = half(status.annual_vat_credit_next);
        // Cleared after this settlement's own use was added, so the new year counts from zero. The
        // settlement's record keeps its figures, being a separate copy.
        for (AmountPair* pair :
             {&status.credit_used_in_offsetting, &status.credit_used_in_settlements, &status.apportioned_takings_vat})
            half(*pair) = {};
        // The deferred totals go over with this period's net already in them, so VAT still
        // deferred is not lost at the change of year.
        half(status.total_deferred_vat_next) = half(status.total_deferred_vat);
        half(status.total_deferred_credit_next) = half(status.total_deferred_credit);
    }

    // The part common to all summary rows. The year is that of the period's last day, not the VAT
    // year of the status block.
    TBPIRecord summary_record(std::int32_t number, const Text<2>& vat_register, const Text<4>& vat_code) const {
        TBPIRecord record{};
        record.settlement = number;
        record.vat_year = static_cast<std::int16_t>(year_of(s_.record.last_day));
        record.vat_register = vat_register;
        record.vat_code = vat_code;
        return record;
    }

    ErrorCode insert(const TBPIRecord& record) const {
        db::Request<TBPIRecord> request;
        request.record = record;
        TRY(request.insert());
        return ok;
    }

    // The ordinary totals are inserted without a lookup, so they must precede the intra-EU ones,
    // which search for a row to join. In the reverse order a register and rate present in both
    // would get two rows.
    ErrorCode write_summaries(std::int32_t number) const {
        for (const SettlementRegister& r : s_.data->registers) {
            // The takings of the period, under no rate: what the reprint apportions again.
            if (r.takings.is_zero())
                continue;
            TBPIRecord record = summary_record(number, r.record.code, Text<4>());
            half(record.period_taxable) = r.takings;
            TRY(insert(record));
        }
        for (const VatRateTotals& t : s_.data->ordinary) {
            TBPIRecord record = summary_record(number, t.vat_register, t.vat_code);
            add_to_vat_summary_record(rules_, half_, t, false, is_out_of_scope(*s_.data, t.vat_code), record);
            TRY(insert(record));
        }
        for (const VatRateTotals& t : s_.data->eu_purchases)
            TRY(add_eu_purchases(number, t));
        return ok;
    }

    /// Intra-EU purchases join the ordinary totals of their register and rate, and count apart as well.
    ErrorCode add_eu_purchases(std::int32_t number, const VatRateTotals& t) const {
        db::Request<TBPIRecord> request;
        const RecordId id =
            TRY_VALUE(db::find_id(VatSummaryKey::by_settlement, Int32(number), t.vat_register, t.vat_code));
        // An id of 0 means that the settlement has no row yet for this register and rate.
        // Otherwise the row is loaded first, so that the new amounts are added to the stored ones,
        // and then updated in place.
        if (id != 0)
            TRY(request.load(id));
        else
            request.record = summary_record(number, t.vat_register, t.vat_code);
        add_to_vat_summary_record(rules_, half_, t, true, is_out_of_scope(*s_.data, t.vat_code), request.record);
        TRY(id != 0 ? request.update() : request.insert());
        return ok;
    }

    // One row for each VAT code entry with purchases in the period; an entry whose period amount
    // is zero leaves no row.
    ErrorCode write_resale_purchases(std::int32_t number) const {
        for (const ResalePurchaseEntry& entry : s_.data->resale_purchases) {
            if (entry.period_purchases.is_zero())
                continue;
            db::Request<TBICRecord> request;
            request.record.settlement = number;
            request.record.vat_year = static_cast<std::int16_t>(year_of(s_.record.last_day));
            request.record.vat_code = entry.vat_code;
            half(request.record.taxable) = entry.period_purchases;
            TRY(request.insert());
        }
        return ok;
    }

    /// Each item open for over a year is collected by a row of its whole balance, dated a year after its VAT.
    ErrorCode close_overdue_items() const {
        for (const OverdueItem& overdue : s_.data->overdue) {
            db::Request<DBFDRecord> request;
            TRY(request.load(overdue.id));
            DBRDRow row{};
            row.head.master = request.record.head.number;
            // Rows are numbered from 1 within their item: an item with two collection rows gets
            // number 3.
            row.head.number = static_cast<std::int16_t>(request.rows.size() + 1);
            // VAT dated 10 March 2023 falls due on 10 March 2024, whereas the document date is the
            // last day of the settlement.
            row.due_date = one_year_after(request.record.vat_date);
            row.document_date = s_.record.last_day;
            row.document_number = overdue_document_number;
            row.causal = s_.overdue_causal;
            // The balance must be copied before it is cleared below, or the row would collect
            // nothing. Item and row are then saved by the same update.
            row.vat = request.record.balance;
            row.register_type = request.record.register_type;
            request.record.balance = {};
            request.rows.push_back(row);
            TRY(request.update());
        }
        return ok;
    }

    const CompanyRules& rules_;
    const SettlementToStore& s_;
    AccountCurrency half_;
    bool in_vat_year_;
};

} // namespace

// Reads the status as it stands before the settlement is stored. Called after update_status, it
// would count this settlement's credit and apportioned VAT twice.
TBLQRecord prepare_settlement_record(const CompanyRules& rules, const SystemStatus& status, const SettlementFigures& f,
                                     const Text<30>& description, DayNumber first_day, DayNumber last_day) {
    const AccountCurrency half = get_selected_year_currency(rules);
    TBLQRecord r{};
    r.description = description;
    r.first_day = first_day;
    r.last_day = last_day;
    r.vat_year = static_cast<std::int16_t>(year_of(last_day));
    const bool in_vat_year = year_of(last_day) == status.vat_year.get();
    // Provisional: write() replaces it with one taken from the status read inside the transaction.
    r.progressive = static_cast<std::int16_t>(
        (in_vat_year ? status.last_vat_progressive : status.last_vat_progressive_next).get() + 1);
    r.vat_payable = f.vat_payable;
    r.split_payment_vat = f.split_payment_vat;
    r.vat_deducted = f.vat_deducted;
    r.period_debit = f.period_debit;
    r.period_credit = f.period_credit;
    r.period_credit_offset = f.credit_used_now;
    r.previous_debit = f.previous_debit;
    r.previous_credit = f.previous_credit;
    r.annual_credit_deducted = f.annual_credit_deducted;
    r.total_due = f.total_due;
    r.total_credit = f.total_credit;
    r.quarterly_interest = f.quarterly_interest;
    r.advance_paid = f.advance_paid;
    r.amount_to_pay = f.amount_due;
    // The previous year's credit: what there is, what offsetting and this settlement use of it.
    const Amount& available = half_of(status.credit_for_offsetting, half);
    // The three fields stay empty when there is neither credit available nor any used now.
    // Otherwise the use is cumulative: 200 offset earlier and 100 now are shown as 300.
    if (!available.is_zero() || !f.credit_used_now.is_zero()) {
        r.credit_for_offsetting = available;
        r.credit_used_in_offsetting =
            sum_amounts(rules, half_of(status.credit_used_in_offsetting, half), f.credit_used_now);
        r.credit_used_in_settlements = f.credit_used_in_settlements;
    }
    r.deferred_vat = f.deferred_sales;
    r.deferred_vat_now_payable = f.deferred_sales_now_payable;
    r.deferred_credit = f.deferred_purchases;
    r.deferred_credit_now_deductible = f.deferred_purchases_now_deductible;
    r.cash_basis_vat = f.cash_basis_sales;
    r.cash_basis_vat_now_payable = f.cash_basis_sales_now_payable;
    r.cash_basis_credit = f.cash_basis_purchases;
    r.cash_basis_credit_now_deductible = f.cash_basis_purchases_now_deductible;
    r.earlier_apportioned_vat = half_of(status.apportioned_takings_vat, half);
    return r;
}

// With VAT year 2024, 31 December 2024 closes the year; 30 December 2024 and 31 December 2025 do
// not.
bool closes_vat_year(const SystemStatus& status, DayNumber last_day) {
    const CalendarDate date = calendar_date(last_day);
    return date.year == status.vat_year.get() && date.month == 12 && date.day == 31;
}

// The commit's own result replaces the writer's, so the number is taken out first and put back
// only if the commit succeeds. The inner block ends the transaction before the session's status is
// read again, so that the session does not pick up changes that were not kept.
ErrorCode store_settlement(const CompanyRules& rules, const SettlementToStore& settlement) {
    ErrorCode result = ok;
    {
        db::Transaction transaction;
        result = SettlementWriter(rules, settlement).write();
        if (result.succeeded()) {
            const std::int32_t number = result.value();
            result = transaction.commit();
            if (result.succeeded())
                result = number;
        }
    }
    (void)QRMUpdate_Local_Systatus(session().status);
    return result;
}
