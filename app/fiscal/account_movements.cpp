/*
 * Sums an account's journal rows into the caller's ProgressiveTotals and carries the previous
 * year's balance into them. The request's code is first looked up among the fixed summary
 * accounts: a match leads to one sum for each customer or supplier at that position, otherwise the
 * code's own rows are summed. The database does the adding, and a walk row by row replaces it for
 * amounts finer than the currency. Nothing here clears the target, so sums accumulate in it and a
 * failure can leave it partly filled.
 */
#include "app/fiscal/account_movements.h"

#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/scan.h"
#include "database/sums.h"
#include "framework/runtime/program_state.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"

namespace {

/// Counts one customer or supplier of a summary account; false once the user has cancelled.
bool count_party(const AccountTreeSumRequest& request) {
    if (request.print == nullptr || request.counter == nullptr)
        return true;
    request.print->progress(++*request.counter);
    return !request.print->cancelled();
}

/// Row by row, as each sum of two amounts rounds: for rows that hold more decimals than the year's currency.
ErrorCode add_rows_one_by_one(const AccountTreeSumRequest& request, const CompanyRules& rules,
                              const db::KeyRange& range) {
    db::Scan<DBRNRow> rows(JournalRowKey::by_account, range);
    ProgressiveTotals& target = *request.target;
    for (const DBRNRow& row : rows) {
        SHRunTimerTasksNow();
        if (request.skips_flagged_rows && has(row.flags.get(), EntryRowFlags::HiddenByFilter))
            continue;
        // Filing 1 is a row found under its credit account, the other filing one under its debit
        // account; the amount added must be that of the same side.
        if (rows.filing() == 1)
            add_amount_cur(rules, row.credit_amount, target.credit);
        else
            add_amount_cur(rules, row.debit_amount, target.debit);
        target.date = row.date;
    }
    return rows.status();
}

/// The database adds the rows up. Rows at no more decimals than the currency's add up exactly, so one rounded sum
/// of their total gives what a sum row by row gives.
ErrorCode sum_rows(const AccountTreeSumRequest& request, const CompanyRules& rules) {
    const db::KeyRange range = account_rows_range(request.code, request.year, request.from, request.to);
    const db::RangeSum<DBRNRow, EntryRowFlags, DayNumber> sum{
        .amounts = {&DBRNRow::debit_amount, &DBRNRow::credit_amount},
        .flags = &DBRNRow::flags,
        .skipped = request.skips_flagged_rows ? EntryRowFlags::HiddenByFilter : EntryRowFlags{},
        .last = &DBRNRow::date};
    ProgressiveTotals& target = *request.target;
    // Starts from the date the target already has, because the assignment at the end is made even
    // when no row was found.
    db::RangeTotals<DayNumber> totals{.last = target.date};
    SHRunTimerTasksNow();
    TRY(db::sum_range(JournalRowKey::by_account, range, sum, totals));
    // The target's amounts are still untouched here, so the second pass counts nothing twice; this
    // test must stay ahead of the additions below.
    if (totals.largest_scale > rules.current_amount_decimals())
        return add_rows_one_by_one(request, rules, range);
    if (totals.counts[0] > 0)
        add_amount_cur(rules, totals.amounts[0], target.debit);
    if (totals.counts[1] > 0)
        add_amount_cur(rules, totals.amounts[1], target.credit);
    target.date = totals.last;
    return ok;
}

ErrorCode sum_summary_account(const AccountTreeSumRequest& request, int position, const CompanyRules& rules) {
    db::Scan<DBCFRecord> parties(PartyKey::by_summary_account,
                                 Stored<std::int16_t>(static_cast<std::int16_t>(position)));
    for (const DBCFRecord& party : parties) {
        if (!count_party(request)) {
            (void)parties.status();
            return ER_PRINT_CANCELLED;
        }
        // Only the code changes: the copy keeps the target pointer, the days, the year and the
        // filter, so the parties add to one common total.
        AccountTreeSumRequest own = request;
        own.code = Text<10>(party.code.view());
        TRY(sum_rows(own, rules));
    }
    return parties.status();
}

} // namespace

// Both keys carry the same code and year mark, which keeps the range inside one account and year.
// For the previous year from day 100 with no end it runs from (code, 1, 100) to (code, 1,
// last_day_number).
db::KeyRange account_rows_range(const Text<10>& code, FiscalYear year, DayNumber from, DayNumber to) {
    const auto mark = static_cast<std::int16_t>(year_index(year));
    const DayNumber last = to.is_set() ? to : last_day_number;
    return {JournalRowKey::by_account(code, mark, from), JournalRowKey::by_account(code, mark, last)};
}

LedgerPrintFilters& ledger_print_filters() { return program_state().part<LedgerPrintFilters>(); }

ErrorCode sum_account_tree_movements(const AccountTreeSumRequest& request) {
    const CompanyRules rules = company_rules();
    // Positions count from 1; zero or less means an ordinary code, whose own rows are summed.
    if (const int position = find_fixed_account(request.fixed_data, request.code); position > 0)
        return sum_summary_account(request, position, rules);
    return sum_rows(request, rules);
}

bool carries_previous_year(const SystemStatus& status, FiscalYear selected) {
    return has(status.flags.get(), StatusFlags::TwoYearsOpen) && selected == FiscalYear::Current &&
           status.adds_previous_balance.get() != 0;
}

bool nature_carries_balance(std::optional<AccountNature> nature) {
    return nature == AccountNature::Assets || nature == AccountNature::Liabilities ||
           nature == AccountNature::Memorandum;
}

// With 100 in debit and 130 in credit the balance is -30, and subtracting -30 from the entry's
// credit raises it by 30. A zero balance takes the debit branch and adds nothing.
void add_previous_year_balance(const CompanyRules& rules, const YearTotals& previous, ProgressiveTotals& entry) {
    Amount balance = previous.latest.debit;
    subtract_amount_cur(rules, previous.latest.credit, balance);
    if (is_currency_changeover(rules))
        balance = convert_amount_to_c2(rules, balance);
    if (balance.is_negative())
        subtract_amount_cur(rules, balance, entry.credit);
    else
        add_amount_cur(rules, balance, entry.debit);
}
