// What a stock movement's write carries for its rules beside the head and rows: the lots of its rows, as the movement
// window's lot dialog gave them. The rules themselves are added by `add_stock_movement_rules` and `add_lot_rules`.
#pragma once

#include "database/request.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <map>
#include <vector>

namespace db {

/// One lot of a movement row: the lot by its identifier (its number when the dialog found it stored), the quantity
/// and, for a lot that the load creates, its dates.
struct MovementLot {
    std::uint32_t number = 0; ///< 0 for a lot not stored yet
    Text<30> identifier;
    Quantity quantity;
    DayNumber production;
    DayNumber expiry;
};

/// The lots of a movement's rows, by the number (from 1) that each row has among the rows stored, blank rows dropped.
/// A row that is not named keeps no lots.
struct MovementLots {
    std::map<int, std::vector<MovementLot>> rows;
};

/// Marks a movement's insert or update: its rules find or create each lot, write the one lot movement of the stock
/// movement with a lot row for each entry tied to its row (deleting it when no entry is left), and refuse a lot that
/// must exist and does not, or whose stock the request takes below zero while the company checks it. A write without
/// it leaves the movement's lots as they are.
RequestOptions movement_lots(const MovementLots& lots);

/// The lots that a request's `extra` carries for a movement (`movement_lots`), to hand on to the movement that a
/// document brings; no options when it carries none.
RequestOptions movement_lots_in(ByteView extra);

/// Marks a movement's update, sent by its document's rules, that changes nothing in it but the numbers and dates of
/// its delivery note or invoice: it is stored even on or before the day of the definitive stock cards.
RequestOptions movement_numbers_only();

} // namespace db
