// Carrying the journal into the cards' base balances, and the check of the cards' totals against base and journal.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "records/rules/company_rules.h"

#include <functional>
#include <string_view>

class ProgressWindow;
struct TakeOverOptionsForm;
struct BalanceCheckData;
struct ProgressiveTotals;

// Carrying balances forward

struct TakeOverOutcome {
    int deleted_entries = 0;
    /// The entry whose row names a code that is no card, on failure.
    std::int32_t faulty_entry = 0;
};

/// Folds the working year's journal rows up to the day into the base slots of their cards, of the control accounts
/// and of the customers' VAT lists, records the day and deletes those entries: all in one transaction, so that a
/// failure changes nothing. Every code is classified and its card found before anything is written.
ErrorCode take_over_balances(const CompanyRules& rules, DayNumber day, TakeOverOutcome& outcome,
                             ProgressWindow* progress = nullptr);

/// The "Ripresa dei Saldi" of the window's options: asks to start, runs the take-over and tells a failure.
void carry_balances_forward(const TakeOverOptionsForm& options);

/// The checks of the take-over day: before the last definitive journal print and before the open items' take-over.
ErrorCode check_take_over_day(DayNumber day);

// The balance check

/// A card whose stored totals differ from base and journal: slot 0 and slot 2 as stored and as rebuilt. A customer's
/// VAT lists that differ come with `vat_lists` set and no totals.
struct BalanceDifference {
    std::string_view code;
    bool vat_lists = false;
    const ProgressiveTotals* stored = nullptr;   ///< the current and the previous year
    const ProgressiveTotals* computed = nullptr; ///< likewise
};

struct BalanceCheckRun {
    bool definitive = false;
    /// The opening amounts are checked too (a preference of the workstation).
    bool checks_openings = false;
    /// Told of each differing card; false stops the check.
    std::function<bool(const BalanceDifference&)> differs;
    /// Told of each card examined; false stops the check.
    std::function<bool()> step;
};

/// Rebuilds every card's totals from its base and the journal and tells those that differ; a definitive run writes
/// them back, all in one transaction so that nothing posted meanwhile is lost. The number of differing cards.
ErrorCode rebuild_balances(const CompanyRules& rules, const BalanceCheckRun& run);

/// The "Verifica dei Saldi": prints the differing cards on LIVS and, when definitive, mends them.
void check_balances(const BalanceCheckData& options);
