// An article's stock on a past day: the totals of the take-over with the movement rows up to that day added.
#pragma once

#include "app/archives/stock_progressives.h"
#include "database/types.h"

/// The two characters of a warehouse's code, as the movements name it.
Text<2> warehouse_code(Warehouse warehouse);

/// The block that the take-over of the year left in the article.
ProgressiveBlock& taken_over_block(DBMGRecord& article, FiscalYear year);

/// Adds into the article's taken-over block of the year the article's rows of that year dated up to the day that move
/// goods of the warehouse, so that the block holds the stock of that day, and their purchases that name no agreement
/// into the taken-over half of the year's recalculation data. The article must have been read for that warehouse. A row
/// whose movement is missing is left out; any other failure is answered.
ErrorCode post_article_rows_until(const CompanyRules& rules, DBMGRecord& article, DayNumber day, FiscalYear year,
                                  const Text<2>& warehouse, PostingLookups* lookups = nullptr);

/// As post_article_rows_until, for the session's fiscal year and reference warehouse.
ErrorCode post_article_rows_until_session(DBMGRecord& article, DayNumber day);

/// The block that a report at the until-day reads: without one the running block of the year; with one the
/// take-over's, to which the rows up to the day are added when it is later than the take-over day.
ErrorCode block_at(const CompanyRules& rules, DBMGRecord& article, DayNumber until, DayNumber take_over,
                   FiscalYear year, const Text<2>& warehouse, ProgressiveBlock*& block,
                   PostingLookups* lookups = nullptr);
