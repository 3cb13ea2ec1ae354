// The rotation index of an article: the quantity it unloaded in a period over the stock it held on average, each
// day's closing stock counted for that day.
#pragma once

#include "app/archives/stock_progressives.h"
#include "records/warehouse/dbmg.h"

#include <functional>
#include <span>

/// What one day of the period did to the stock of the warehouse: the change, and the part of it unloaded.
struct RotationDay {
    DayNumber day;
    Quantity change;
    Quantity unloaded;
};

/// The unloads over the average stock, the period from `start` to `today`: each day counts the stock that it
/// closed with, the opening stock until the first movement. A period without days, or an average stock of zero or
/// below, gives 0. The days come in date order.
ErrorCode rotation_index_of(const CompanyRules& rules, const Quantity& opening, DayNumber start, DayNumber today,
                            std::span<const RotationDay> days, Quantity& index);

struct RotationRequest {
    FiscalYear year = FiscalYear::Current;
    DayNumber today;
    /// Told (done, total) as the days of the period pass.
    std::function<void(int done, int total)> step;
};

/// The index of the article read for the warehouse, from the rows of that warehouse, stored with today's date into
/// the year's slot of the article and written. An article without rows in the period gets 0.
ErrorCode compute_rotation_index(const CompanyRules& rules, DBMGRecord& article, RecordId id, const Text<2>& warehouse,
                                 const RotationRequest& request, RotationIndex& result);

/// The articles of the ranges, in code order; a blank bound does not limit.
struct RotationRange {
    Text<16> from_code;
    Text<16> to_code;
    Text<6> from_category;
    Text<6> to_category;
};

/// Every standard article of the ranges in the reference warehouse, with a progress window; the articles that could
/// not be written are named at the end. Answers the first failure that stopped the run.
ErrorCode run_rotation_index(const RotationRange& range);

/// The window `CIDR` and the article card's recalculation.
void register_rotation_index();
