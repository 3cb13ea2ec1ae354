// The warehouse's stock reports, and what their windows share.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/core/syst.h"

/// The windows of the stock cards, the lists, the stock situation, the warehouse journal and the inventory utility,
/// and the cards of the article's and of the customer's windows.
void register_stock_reports();

/// The day that a report of the stock as it stands is dated: the last movement of the year, as the status holds it or,
/// while it holds none, as the movements show; today when the year has none.
DayNumber stock_list_day(const SystemStatus& status, FiscalYear year);

/// The day of the last take-over of the stock in the selected fiscal year, as the session's status holds it.
DayNumber stock_take_over_day();

/// The refusal of a warehouse or deposit title asked for alone that is blank or not in its table; ok otherwise.
ErrorCode check_chosen_places(bool one_warehouse, const Text<2>& warehouse, bool one_deposit, const Text<2>& deposit);
