// The take-over of the stock: the movements up to a day are folded into the articles' taken-over totals of the year
// and then deleted, so that the movements hold only what follows the day. The whole run is one transaction: any
// failure leaves the books as they were.
#pragma once

#include "database/types.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "records/warehouse/dbmv.h"

#include <functional>

/// The refusal of a take-over day: none, one not before the first fiscal document, one after the stock cards'
/// definitive print; ok otherwise. Refreshes the company status.
ErrorCode check_takeover_day(DayNumber day);

/// Adds each row's quantity to the part of the order row's delivered quantity that no movement accounts for, before
/// the movement that fulfilled it goes.
ErrorCode add_takeover_qty_to_order_rows(RecordId movement);

/// Folds and deletes the movements of the selected year up to the day, after check_takeover_day; `step` is told each
/// article and movement done. The take-over day is stored in the company status.
ErrorCode run_stock_takeover(DayNumber day, const std::function<void()>& step = {});

/// The window `RIPG`.
void register_stock_takeover();
