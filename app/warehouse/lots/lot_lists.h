// The lots of a row under edit (a stock movement's or a fiscal document's), and what the windows share of the lots on
// the server: a row's lots read by its link, their total against the row's quantity, the use that the rows under edit
// make of a lot beyond what is stored, and finding, storing and deleting lot movements.
#pragma once

#include "app/shell/archive_desc.h"
#include "database/posting/warehouse/movements.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// A row has at most this many lots in the lot dialog; a list read from the server may hold more, and keeps them.
inline constexpr int lot_dialog_lines = 100;

/// One lot of a row: the first five fields are a line of the lot dialog.
struct LotListEntry {
    std::uint32_t number = 0; ///< of the stored lot; 0 for one not stored yet
    Text<30> identifier;
    Quantity quantity;
    DayNumber production;
    DayNumber expiry;
    Quantity stored;  ///< the quantity of the lot's link as it was read from the server; 0 for a lot added now
    Quantity current; ///< equal to quantity whenever the entry is loaded or edited
};

using LotList = std::vector<LotListEntry>;

/// The lots tied to a stock movement's row (its number, the row from 1), with their total; none found gives an empty
/// list. `lot_movement` gets the lot movement of the last link read.
struct RowLots {
    LotList list;
    Quantity total;
    std::uint32_t lot_movement = 0;
};
ErrorOr<RowLots> load_row_lots(std::int32_t movement, int row);

/// 0 when the entries' quantities sum to the row's quantity, negative when less, positive when more.
int compare_lot_list_total(const Quantity& row_quantity, const LotList& list);
Quantity lot_list_total(const LotList& list);

/// The part of a lot's stock (`stock`) that the rows under edit of the caller (DBMV or DBDF) have not claimed beyond
/// what is stored; another caller leaves it as it is.
Quantity subtract_pending_lot_use(const Text<16>& article, const Text<30>& identifier, Quantity stock,
                                  FourCharCode caller);

/// What one row under edit claims of a lot beyond what is stored: its lots, or the working lines of the lot dialog
/// while it is open on the row (`shown`, else null).
struct LotDialogContext;
Quantity pending_lot_use(const LotList& row_lots, const LotDialogContext* shown, const Text<30>& identifier);
/// What the rows of the open fiscal document claim of a lot, by article and identifier; the sales install it.
using PendingLotUse = std::function<Quantity(const Text<16>& article, const Text<30>& identifier)>;
void set_document_pending_lot_use(PendingLotUse use);
/// The lot movement of the first lot row tied to the stock movement; 0 when there is none.
ErrorOr<std::uint32_t> find_lot_movement_of(std::int32_t movement);
/// Deletes the lot movement of that number; one that is not stored is left alone. A failure is reported (DLML).
ErrorCode delete_lot_movement(std::uint32_t number);
/// Writes the head and rows that the lot movements' descriptor holds: checked first, then stored; a movement said not
/// to be new whose number is not stored is inserted. Nothing happens when it holds no rows.
ErrorCode store_lot_movement(ArchiveDesc& lot_movements, bool is_new, std::uint32_t number);

/// No lot: number 0, a blank identifier, no quantities and no dates.
void clear_lot_list_entry(LotListEntry& entry);

/// The rows' lots as a stock movement's write carries them: rows by their number among the rows stored.
db::MovementLot movement_lot_of(const LotListEntry& entry);
