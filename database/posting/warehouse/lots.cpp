// The lots and their movements: each lot movement's rows load or unload their lots, whoever stores or deletes it, so
// that a lot's quantities are always what its movements moved; the stock and its mark follow the quantities.
#include "records/warehouse/lots.h"

#include "database/database.h"
#include "database/posting/rules.h"
#include "database/posting/warehouse/lot_quantities.h"
#include "database/posting/warehouse/movement_parts.h"
#include "database/posting/warehouse/named_in_companies.h"
#include "database/read_batch.h"
#include "records/ledger/dbcf.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/lot_rules.h"

#include <algorithm>
#include <map>
#include <vector>

namespace db {

namespace {

using WholeLot = WithRows<DBLORecord>;
using WholeLotMovement = WithRows<DBMLRecord>;

/// The stock is what was loaded less what was unloaded, whatever the window sent.
ErrorCode balance_stored_lot(const RuleContext&, const WholeLot*, WholeLot& lot) { return balance_lot(lot.record); }

ErrorCode keep_lot_with_movements(const RuleContext&, const WholeLot& lot) {
    return TRY_VALUE(exists(LotMovementRowKey::by_lot, lot.record.head.number)) ? msg::lot_has_movements : ok;
}

/// Each row moves a lot that is stored.
ErrorCode check_lot_rows(const RuleContext&, const WholeLotMovement*, const WholeLotMovement& now) {
    ReadBatch lots;
    for (const DBRTRow& row : now.rows)
        lots.find_id(LotKey::by_number, row.lot);
    TRY(lots.wait());
    for (const DBRTRow& row : now.rows)
        if (row.lot.get() == 0 || !TRY_VALUE(exists(LotKey::by_number, row.lot)))
            return msg::code_not_found;
    return ok;
}

/// A change takes back what the stored rows moved and adds what the new ones move; a deletion only takes back.
ErrorCode post_lot_movement(const RuleContext&, const WholeLotMovement* old, const WholeLotMovement* now) {
    LotMoves moves;
    if (old)
        add_lot_rows(*old, -1, moves);
    if (now)
        add_lot_rows(*now, 1, moves);
    return apply_lot_moves(moves);
}

/// A lot movement names its customer or supplier as a stock movement does.
ErrorCode keep_party_in_lot_movements(const RuleContext&, const WithRows<DBCFRecord>& party) {
    const auto key = LotMovementKey::by_party;
    return TRY_VALUE(is_named_in_any_company<DBMLRecord>(DBCFRecord::archive_code, key, key(party.record.code)))
               ? msg::party_in_lot_movement
               : ok;
}

} // namespace

ErrorCode balance_lot(DBLORecord& lot) {
    lot.stock = lot.loaded;
    if (DNSubtract(ScaleRule::Larger, Rounding::HalfUp, lot.unloaded, lot.stock).failed())
        return msg::lot_total_overflow;
    lot.stock_mark = Text<2>(lot.stock.is_zero() ? "  " : "S ");
    return ok;
}

void add_lot_rows(const WithRows<DBMLRecord>& movement, int sign, LotMoves& moves) {
    const bool loads = movement.record.direction.get() == LotDirection::In;
    for (const DBRTRow& row : movement.rows) {
        LotMove& move = moves[row.lot.get()];
        Quantity& total = loads ? move.loaded : move.unloaded;
        const ErrorCode added = sign > 0 ? DNAdd(ScaleRule::Larger, Rounding::HalfUp, row.quantity, total)
                                         : DNSubtract(ScaleRule::Larger, Rounding::HalfUp, row.quantity, total);
        move.fits = move.fits && added.succeeded();
    }
}

/// The lots are read together and written in the order of their numbers, which is the order in which the server locks
/// them. A lot that is gone keeps nothing.
ErrorCode apply_lot_moves(const LotMoves& moves) {
    ReadBatch lots;
    for (const auto& [number, move] : moves)
        lots.find(LotKey::by_number, number);
    TRY(lots.wait());
    std::vector<std::pair<RecordId, DBLORecord>> written;
    for (const auto& [number, move] : moves) {
        if (!move.fits)
            return msg::lot_total_overflow;
        if (move.loaded.is_zero() && move.unloaded.is_zero())
            continue;
        DBLORecord lot;
        const RecordId id = TRY_VALUE(find(lot, LotKey::by_number, number));
        if (id == 0)
            continue;
        if (DNAdd(ScaleRule::Larger, Rounding::HalfUp, move.loaded, lot.loaded).failed() ||
            DNAdd(ScaleRule::Larger, Rounding::HalfUp, move.unloaded, lot.unloaded).failed())
            return msg::lot_total_overflow;
        TRY(balance_lot(lot));
        written.emplace_back(id, lot);
    }
    std::ranges::sort(written, {}, &std::pair<RecordId, DBLORecord>::first);
    for (const auto& [id, lot] : written)
        TRY(put(lot, id));
    return ok;
}

void add_lot_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Warehouse);
    rules.prepare(balance_stored_lot);
    rules.may_delete(keep_lot_with_movements);
}

/// The lot movements, and what they ask of the stock movements that carry lots and of the parties that they name.
void add_lot_movement_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Warehouse);
    rules.check(check_lot_rows);
    rules.post(post_lot_movement);
    // The lots of a lot movement that a repair kills go with it.
    rules.of(DBMLRecord::archive_code).posts_raw_deletions = true;
    rules.check(check_movement_lots);
    rules.may_delete(keep_party_in_lot_movements);
}

} // namespace db
