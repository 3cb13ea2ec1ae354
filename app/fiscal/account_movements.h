// What the ledgers and the trial balance read of an account's journal movements: the sum of its rows between two
// days, a summary account standing for the customers or suppliers filed under it, and the previous year's balance
// that they carry in while two fiscal years are open.
#pragma once

#include "database/scan.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/ledger/balances.h"
#include "records/ledger/dbsk.h"
#include "records/rules/company_rules.h"

#include <cstdint>
#include <optional>

class ReportPrint;

/// The two program-wide switches that Ctrl+* turns over in the windows of the trial balance and of the journal list.
/// They stay as they are until turned over again, for as long as the program runs; a print passes them on in its
/// request.
struct LedgerPrintFilters {
    bool skips_flagged_rows = false;   ///< the sums leave out the rows marked EntryRowFlags::HiddenByFilter
    bool only_flagged_entries = false; ///< the journal list prints only the entries whose head is marked for the filter
};
LedgerPrintFilters& ledger_print_filters();

/// 0 for the current fiscal year, 1 for the previous: the year mark of the journal rows and the index of the totals.
inline int year_index(FiscalYear year) { return year == FiscalYear::Previous ? 1 : 0; }

/// The journal rows filed under the account in the year, from one day to the other, in the order of their date;
/// an empty from is the first row of the year, an empty to no limit.
db::KeyRange account_rows_range(const Text<10>& code, FiscalYear year, DayNumber from, DayNumber to);

struct AccountTreeSumRequest {
    Text<10> code;             ///< an account card's code, or a customer's or supplier's, blank-padded
    ProgressiveTotals* target; ///< its debit and credit are added to; its date becomes that of the last row added
    DayNumber from;            ///< empty: from the first row of the year
    DayNumber to;              ///< inclusive; empty: no limit
    FiscalYear year = FiscalYear::Current;
    bool skips_flagged_rows = false; ///< the trial balance's hidden filter; a caller that writes passes false
    /// Read once for the whole report: the summary accounts that stand for customers and suppliers.
    const CompanyFixedData& fixed_data;
    /// Counted and polled for each customer or supplier of a summary account; none for no progress and no cancel.
    ReportPrint* print = nullptr;
    std::int32_t* counter = nullptr;
};

/// Adds the journal rows filed under the account from one day to the other: its debit rows to the target's debit and
/// its credit rows to the credit. A summary account of the fixed codes adds those of every customer or supplier
/// filed under its position. ER_PRINT_CANCELLED when the user cancelled meanwhile (what was added stays added), or
/// the failure of a read: only the end of the rows ends a sum.
ErrorCode sum_account_tree_movements(const AccountTreeSumRequest& request);

/// Whether the previous year's balances are carried in: the company keeps two years open, the current one is
/// selected and its option "Addiziona il saldo precedente" is on.
bool carries_previous_year(const SystemStatus& status, FiscalYear selected);
/// Whether an account card under a group of this nature carries it: assets, liabilities and memorandum accounts.
/// Customers and suppliers always do.
bool nature_carries_balance(std::optional<AccountNature> nature);
/// Adds the previous year's running balance (debit less credit of its latest totals) to the entry: a debit balance
/// to its debit, a credit balance to its credit, converted to the euro when the previous year was kept in lire and
/// the current one is not.
void add_previous_year_balance(const CompanyRules& rules, const YearTotals& previous, ProgressiveTotals& entry);
