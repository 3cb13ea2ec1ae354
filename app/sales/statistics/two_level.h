// The statistics of two levels: for each group of the first grouping a heading, a line for each group of the second
// (or for each row), the group's total, and at the end the grand total.
#pragma once

#include "app/sales/statistics/statistics.h"

/// A line of the second level: a group, or with the detail one row with its date and document.
struct TwoLevelLine {
    StatisticsGroup group;
    DayNumber date;
    std::string document;
};

/// A group of the first level with its lines and its total.
struct TwoLevelBlock {
    StatisticsGroup heading; ///< key, description and, for an article, its stock
    std::vector<TwoLevelLine> lines;
    StatisticsGroup total; ///< value, share and, for sales by article, cost and margin
};

struct TwoLevelResult {
    std::vector<TwoLevelBlock> blocks;
    StatisticsGroup grand_total;
    DayNumber first_date;
    DayNumber last_date;
};

/// Computes the statistic of two levels as its report prints it: the lines of the summary ("Riassuntiva") are left
/// out, and with the detail each row is a line.
ErrorOr<TwoLevelResult> compute_two_levels(const StatisticsRequest& request);

PrintOutcome print_two_levels(const StatisticsRequest& request, const std::string& tab_separated_file);
