// The warehouse's stock reports, and what their windows share.
#pragma once

#include "framework/runtime/day_number.h"

/// The windows of the stock cards, the lists, the stock situation, the warehouse journal and the inventory utility,
/// and the cards of the article's and of the customer's windows.
void register_stock_reports();

/// The day of the last take-over of the stock in the selected fiscal year, as the session's status holds it.
DayNumber stock_take_over_day();
