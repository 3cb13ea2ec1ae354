// The closing of a fiscal year: its closing balance on four pages and, when definitive, the entries that bring every
// account and customer of the old year to zero, the result of the year, and the entries that open the new year with
// the same balances.
#pragma once

#include "app/ledger/journal/procedure_entries.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbsk.h"
#include "records/rules/company_rules.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class ProgressWindow;
struct YearClosingData;
struct YearClosingDatesForm;

/// The pages of the closing balance: 1 assets, 2 liabilities, 3 costs, 4 revenues, 5 and 6 the memorandum and
/// transit accounts of debit and of credit balance.
inline constexpr int closing_sections = 6;

/// A card of the chart as the closing balance reads it: a group or an account, which print the sum of what is
/// printed below them, or a sub-account with its balance, debit less credit.
struct ClosingCard {
    Text<10> code;
    Text<40> description;
    AccountLevel level = AccountLevel::SubAccount;
    int nature = 0;           ///< of the last group, 1 to 6; 0 before any group
    int control_position = 0; ///< 1 to 10 for one of the control accounts of the fixed codes
    Amount balance;
};

/// A customer or a supplier with its balance.
struct ClosingParty {
    Text<6> code;
    Text<40> name;
    int control_position = 1;
    Amount balance;
};

/// The chart and the customers and suppliers with their balances of the year: the stored totals, or the base of
/// the year with the journal rows up to a day.
struct ClosingChart {
    std::vector<ClosingCard> cards;
    std::vector<ClosingParty> parties;
    Amount balance_sheet;   ///< natures 1 and 2: debit less credit
    Amount profit_and_loss; ///< natures 3 and 4, as stored: the result of the year with the sign turned
};

/// Reads the chart in code order with the balances of the working year and adds up the two totals. A transit
/// sub-account that does not balance gives `msg::transit_account_not_empty`; `up_to` unset takes the stored totals.
ErrorCode compute_closing_totals(const CompanyRules& rules, const CompanyFixedData& fixed, DayNumber up_to,
                                 ClosingChart& chart);

/// A line of one page of the closing balance.
struct ClosingLine {
    enum class Kind { SubAccount, Account, Group } kind = Kind::SubAccount;
    std::string code;
    std::string description;
    Amount amount;
};

/// The lines of one page, 1 to 6, in print order: each sub-account, or each customer or supplier of a control
/// account with `detail`, then its account and its group with what printed below them; the page's total.
std::vector<ClosingLine> closing_section_lines(const CompanyRules& rules, const ClosingChart& chart, int section,
                                               bool detail, Amount& total);

/// The days of a definitive run.
struct YearClosingDays {
    DayNumber closing; ///< of the closing entries, in the previous year
    DayNumber opening; ///< of the opening entries, in the current year
};

/// What a definitive run may not start with: empty days, days outside their years, the current year working.
ErrorCode check_closing_days(const CompanyRules& rules, const YearClosingDays& days);

/// The codes of the fixed codes that the entries name and that are missing: the causals (`NOCC`), the accounts
/// (`NOSK`) and, in the year of the changeover, those of the conversion. Empty when all are there.
std::string missing_closing_codes(const CompanyRules& rules, const CompanyFixedData& fixed);

/// A journal entry that the closing writes, with one row.
struct ClosingEntry {
    Text<4> causal;
    Text<10> debit;
    Text<10> credit;
    Amount amount;
    FourCharCode text = FourCharCode::None;
    bool previous_year = false;
    DayNumber date;
};

/// Five characters for the year: the last two digits of the year it starts in, with "-" and those of the year it
/// ends in when they differ.
Text<5> fiscal_year_label(const DayRange& year);

struct YearClosingOutcome {
    int closing_entries = 0;
    int opening_entries = 0;
    Amount result; ///< the profit, or the loss with its sign
    /// What stopped an entry, to be told once the transaction has ended.
    ProcedureEntryFailure failure;
};

/// The whole definitive closing, in one transaction, so that a failure leaves the books as they were: the previous
/// year's balances and turnover into the cards' history, the closing entries of revenues and costs, the result,
/// the closing entries of the balance sheet, the customers and suppliers once, and the opening entries. Refused
/// when the previous year already has closing entries. `step` counts each entry written.
ErrorCode generate_closing_entries(const CompanyRules& rules, const YearClosingDays& days, YearClosingOutcome& outcome,
                                   const std::function<void(int)>& step = {});

/// "Bilancio di Chiusura-Apertura" with the window's options: the print and, when definitive and not cancelled, the
/// entries.
void run_closing_opening(const YearClosingData& options, const YearClosingDatesForm& days);

void register_year_closing();
