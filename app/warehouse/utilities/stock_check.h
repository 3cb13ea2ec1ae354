// The stock check: each article's stock totals rebuilt from its movement rows in every warehouse and compared with
// those it holds; the articles that differ are listed, and the definitive check writes the rebuilt totals.
#pragma once

#include "app/archives/stock_progressives.h"
#include "app/print/print_state.h"
#include "records/warehouse/dbmg.h"

#include <functional>
#include <string>

/// The article's totals of one warehouse as its rows give them: in each year the take-over's totals with the rows of
/// that year posted, and the purchases that name no agreement, from those the take-over folded with the rows of the
/// year added. What the physical inventory counted stays as stored.
/// The article must have been read for that warehouse.
ErrorCode rebuild_article_stock(const CompanyRules& rules, const DBMGRecord& stored, const Text<2>& warehouse,
                                DBMGRecord& rebuilt, PostingLookups* lookups = nullptr);

/// How the stored totals of an article differ from the rebuilt ones. The costs and the days of the last purchase
/// and unload, which a deleted movement cannot take back, make no difference alone.
struct StockDifference {
    bool totals = false;   ///< a total of either year
    bool stock = false;    ///< the current year's stock
    bool deposits = false; ///< the stock of a deposit title, in either year

    bool any() const { return totals; }
};
StockDifference compare_article_stock(const CompanyRules& rules, const DBMGRecord& stored, const DBMGRecord& rebuilt);

/// Whether an article keeps stock: kits and associated articles do not.
bool keeps_stock(const DBMGRecord& article);

/// Rebuilds every stock-keeping article of every warehouse and tells `differs` each one whose stored totals differ
/// from the rebuilt ones, writing nothing; false from `differs` stops the check. What the window runs without a print.
ErrorCode find_stock_differences(
    const std::function<bool(const DBMGRecord& stored, const DBMGRecord& rebuilt, const Text<2>& warehouse)>& differs);

struct StockCheckResult {
    PrintOutcome outcome = PrintOutcome::Completed;
    int different = 0;
};

/// Checks every article in every warehouse; the definitive check writes each article found different, in the one
/// transaction that reads it again, and names at the end those that could not be written.
StockCheckResult run_stock_check(bool definitive, const std::string& tab_separated_file = {});

/// The article card's check of one article in the reference warehouse, which writes what it finds different.
StockCheckResult check_article_stock(const Text<16>& article, const std::string& tab_separated_file = {});

/// The window `VERG` and the article card's stock check.
void register_stock_check();
