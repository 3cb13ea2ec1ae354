// The instalments of a payment term: when each falls due and how much it is, and the charges that depend on them.
#pragma once

#include "records/ledger/dbpa.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbpg.h"

#include <array>
#include <vector>

struct DueDayRule {
    FixedDayKind fixed_day_kind = FixedDayKind::None;
    int fixed_day = 0;
    std::array<int, 2> excluded_months{}; ///< 1 to 12; any other value excludes nothing
    int postponement_day = 0;             ///< of a due day that left an excluded month; 0 is the 1st
};

/// How an open item made under this term keeps its due dates. The term's "Tipo di scadenze" is the one word for it:
/// a term whose instalments are listed one by one has them preset on the document ("Preimpostate"), any other
/// computes them from the term ("Calcolate").
DueDateSource due_date_source_of(const TBPGRecord& term);

/// The day that falls `days` after the start: whole months for a multiple of 30, moved to the fixed day and out of the
/// excluded months.
DayNumber calc_due_day(DayNumber start, int days, const DueDayRule& rule);

/// Taxable and VAT spread over the term's instalments, which add up to their total in both currencies.
std::vector<InstalmentEntry> compute_instalments(const CompanyRules& rules, DayNumber start, const AmountPair& taxable,
                                                 const AmountPair& vat, const TBPGRecord& term);

using InstalmentTable = std::array<InstalmentEntry, 12>;

/// The first 12 instalments; the others are left out.
InstalmentTable build_due_date_table(const CompanyRules& rules, DayNumber start, const AmountPair& taxable,
                                     const AmountPair& vat, const TBPGRecord& term);

/// The entries of a table that have a due day.
std::vector<InstalmentEntry> pack_instalments(const InstalmentTable& table);

/// The bank's charge for each instalment of a kind that has one; none when the customer is not charged.
std::optional<AmountPair> calc_collection_charges(const CompanyRules& rules, PaymentKind kind, int instalments,
                                                  YesNo charged);

/// The stamp duty on the instalments: by brackets for bank receipts, otherwise per thousand.
AmountPair sum_instalment_charges(const CompanyRules& rules, PaymentKind kind,
                                  std::span<const InstalmentEntry> instalments);

/// The charge of the first bracket that reaches the amount in the second currency; none above the last.
std::optional<AmountPair> calc_bracket_charges(const CompanyRules& rules, const AmountPair& amount);
