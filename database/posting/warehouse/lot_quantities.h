// What lot movements move of their lots, shared by the lot movements' rules, the stock movements' lots and the import
// of lot lines.
#pragma once

#include "database/with_rows.h"
#include "framework/runtime/decimal.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"

#include <cstdint>
#include <map>

namespace db {

/// What some lot movement rows add to one lot's loaded and unloaded quantities; either may be negative.
struct LotMove {
    Quantity loaded;
    Quantity unloaded;
    bool fits = true; ///< false once a sum no longer fitted its field
};

/// By lot number, the order in which the lots are written.
using LotMoves = std::map<std::int32_t, LotMove>;

/// The stock of the lot from its quantities, and the mark of a lot in stock; a stock too large for its field refuses.
ErrorCode balance_lot(DBLORecord& lot);

/// Adds (sign 1) or takes back (sign -1) what the rows of a lot movement move: a load's to the quantities loaded, any
/// other's to those unloaded.
void add_lot_rows(const WithRows<DBMLRecord>& movement, int sign, LotMoves& moves);

/// The head of the lot movement of a stock movement: its day, documents and party, loading or unloading.
DBMLRecord lot_movement_head(const DBMVRecord& movement, LotDirection direction);

/// Writes the moves into the lots, each read once and written once, with their stock and mark.
ErrorCode apply_lot_moves(const LotMoves& moves);

} // namespace db
