// An article's stock totals rebuilt from its stored movements, for the stock verification and the stock reports.
#pragma once

#include "database/types.h"
#include "records/rules/stock.h"

#include <array>
#include <map>
#include <unordered_map>

/// The kinds of the causals met so far, so that a long scan reads each causal once.
using CausalKinds = std::map<Text<4>, int>;

/// Reads the row's movement and posts the row when the movement concerns the warehouse and has a known causal.
/// Answers the failure to read the movement or its causal; a causal that is not in its table skips the row.
ErrorCode add_dbmv_to_progressives(const CompanyRules& rules, const DBRMRow& row, ProgressiveBlock& block,
                                   const Text<2>& warehouse, StockTotal* extra = nullptr, CausalKinds* kinds = nullptr);

struct ArticleMovements {
    Text<16> article;
    FiscalYear year = FiscalYear::Current;
    DayNumber first_day;
    DayNumber last_day;
    Text<2> warehouse;
};

/// What a report over many articles keeps of what their rows name: the kinds of the causals and the movements met,
/// so that each is read once. The movements kept are dropped now and then, to bound the memory.
struct PostingLookups {
    CausalKinds kinds;
    std::unordered_map<RecordId, DBMVRecord> movements;
};

/// Posts into the block every row of the article and year from the first day to the last. A row whose movement is
/// missing is left out, and any other failure ends the scan and is answered. The extra total, when given, gathers
/// the purchases of rows that name no agreement, as the postings keep them.
ErrorCode _agg_mg(const CompanyRules& rules, const ArticleMovements& movements, ProgressiveBlock& block,
                  PostingLookups* lookups = nullptr, StockTotal* extra = nullptr);

/// Where the rows of one year go, in a pass over both years.
struct YearPosting {
    ProgressiveBlock* block = nullptr;
    StockTotal* extra = nullptr;
};

/// As _agg_mg over every row of the article in both years at once, each year's rows into its own block and extra
/// total (index 0 the current year, 1 the previous one), in one pass.
ErrorCode _agg_mg_both_years(const CompanyRules& rules, const Text<16>& article, const Text<2>& warehouse,
                             const std::array<YearPosting, 2>& years, PostingLookups* lookups = nullptr);
