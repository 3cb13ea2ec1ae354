// The commission rate that the recalculation of stored documents gives a row: the markup of its totals placed between
// the two thresholds of its article's commission category.
#pragma once

#include "records/rules/company_rules.h"
#include "records/tables/tbcp.h"

/// The category's thresholds as typed: each the value of its expression, or 0 and 100 for one that is not valid.
struct MarkupThresholds {
    Amount lowest;
    Amount highest;
};
MarkupThresholds markup_thresholds(const CompanyRules& rules, const TBCPRecord& category);

/// Up to the lowest threshold the minimum rate, from the highest the maximum, in between the maximum in proportion to
/// how far the markup lies from the lowest: at 4 decimals, then 2, half up.
Percent commission_for_markup(const CompanyRules& rules, const TBCPRecord& category, const Percent& markup);

/// The markup of a row's selling total on its cost total, each the unit value times the quantity, in one currency;
/// 99999 on a zero cost.
Percent row_markup(const CompanyRules& rules, const Quantity& quantity, AmountPair selling, AmountPair cost,
                   AccountCurrency currency);
