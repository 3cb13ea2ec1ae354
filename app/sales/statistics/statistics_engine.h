// What the statistics of one level and of two share: how a row adds to a group, how a group closes, the code range
// over the key, and the heading of the report.
#pragma once

#include "app/sales/statistics/statistics_sources.h"

class ReportPrint;

namespace statistics {

/// The currency the company works in this year: its half of a pair is the one compared and shown.
const Amount& working_half(const CompanyRules& rules, const AmountPair& pair);

const Percent& working_percent(const CompanyRules& rules, const PercentPair& pair);

PercentPair percent_pair_of(const AmountPair& total, const AmountPair& part);

/// Whether rows of different things add their quantities: only those grouped by the first two codes.
inline bool sums_quantities(int grouping) { return grouping == 1 || grouping == 2; }

/// Adds the row to the group as the statistic counts: warehouse loads subtract with the sign, and the stock analysis
/// keeps what was loaded and unloaded apart.
void add_row(const CompanyRules& rules, const StatisticsRequest& request, int grouping, const Figures& figures,
             StatisticsGroup& group);

/// The share in the overall value, and the stock analysis of the warehouse.
void close_group(const CompanyRules& rules, const StatisticsRequest& request, const StatisticsGroup& overall,
                 StatisticsGroup& group);

/// The cost of the article group's quantity, and the margin or mark-up of its value over it.
void close_sales_article(const CompanyRules& rules, const DBMGRecord* article, StatisticsGroup& group);

/// Whether the sales show the cost and the margin of their article groups: grouped by article alone, or by article on
/// the second level.
bool shows_margin(const StatisticsRequest& request);

/// The title of the margin's column: "%Ric." where the company computes mark-ups on the cost, else "%Marg.".
std::string margin_title(const CompanyRules& rules);
/// The closing line that says what the column holds.
std::string margin_explained(const CompanyRules& rules);

/// Whether the key lies in the request's code range, over the key's length; a bound blank within it is open.
bool within_code_range(const StatisticsRequest& request, std::string_view key);

/// Whether the packed conditions admit the row's article; an article that cannot be read is not judged.
bool article_conditions_pass(const StatisticsRequest& request, RecordCache& cache, const Text<16>& article);

/// The heading's title (the groupings, and what the report is), the movement kinds and document types ticked and the
/// range of the heads' dates, into the header band.
void fill_heading(ReportPrint& print, FourCharCode band, const StatisticsRequest& request, const Source& source,
                  DayNumber first, DayNumber last);

} // namespace statistics
