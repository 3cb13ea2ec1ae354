// The trial balance: the debit and credit totals of the chart of accounts at three depths, or of the customers or of
// the suppliers, from the totals kept on each card or from the journal rows of a period, with a grand total and a
// recap by grouping and by nature of the group. It works on copies of the cards and writes nothing back.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <string>

enum class TrialBalanceKind : std::uint8_t {
    AllLevels = 1,         ///< mastri, conti and sub-accounts
    GroupsAndAccounts = 2, ///< mastri and conti: the sub-accounts only count
    GroupsOnly = 3,
    Customers = 4,
    Suppliers = 5,
};

enum class TrialBalanceMode : std::uint8_t {
    LatestEntry = 1, ///< the totals at the last entry
    UpToDate = 2,    ///< the totals at the last carry-forward and the rows after it up to a day
    LastCarry = 3,   ///< the totals at the last carry-forward
    Period = 4,      ///< only the rows of a period: no carry from the previous year
};

struct TrialBalanceRequest {
    TrialBalanceKind kind = TrialBalanceKind::AllLevels;
    TrialBalanceMode mode = TrialBalanceMode::LatestEntry;
    bool prints_unmoved = false; ///< also the cards whose debit and credit are both zero
    DayNumber from;              ///< read in the period mode only
    DayNumber to;                ///< read in the modes up to a day and of a period
    /// The program-wide filter of Ctrl+*: the sums leave out the rows marked as hidden by it.
    bool skips_flagged_rows = false;
    /// Straight to this tab-separated file, without the print dialog.
    std::string tab_separated_file;
};

/// Whether the dates fit the mode: a mode that reads the to date needs one, not before the from date.
/// ok, or msg::date_range_wrong.
ErrorCode check_trial_balance_dates(TrialBalanceMode mode, DayNumber from, DayNumber to);

/// Prints the report; a read that fails stops it and is told to the user.
void print_trial_balance(const TrialBalanceRequest& request);

struct DebitCredit {
    Amount debit;
    Amount credit;
};

/// Adds the debit and credit that a band of the trial balance shows to the pair.
void add_band_debit_credit(ConstRecordDescriptor band, DebitCredit& pair);

/// The window `BILV` and its command.
void register_trial_balance();
