/*
 * Works out how much of a lot the unsaved rows claim, and reads, stores and deletes the lot
 * movements behind them. A claim is the sum of current less stored, which loading sets equal, so a
 * row just read claims nothing. For stock movements the claims come straight from the open
 * window's rows and its lot dialog; for documents they come from a function that must be
 * registered beforehand, or the stock is left unchanged.
 */
#include "app/warehouse/lots/lot_lists.h"

#include "app/archives/amounts.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "framework/runtime/program_registry.h"
#include "records/warehouse/lots.h"

#include <algorithm>

namespace {

/// The row's lots as the pending use counts them: the dialog's working list in place of the lots that it shows, while
/// it is open on that row; the lots past its lines stay the row's.
const LotListEntry* lot_at(const LotList& row_lots, const LotDialogContext* dialog, std::size_t n) {
    // With two working lines and three lots in the dialog, n = 0 and 1 give the working lines, 2
    // gives the third lot and 3 gives null. The row's own list is not consulted while a dialog is
    // passed.
    if (dialog) {
        if (n < dialog->working.size())
            return &dialog->working[n];
        return n < dialog->lots.size() ? &dialog->lots[n] : nullptr;
    }
    return n < row_lots.size() ? &row_lots[n] : nullptr;
}

/// What the fiscal documents' window claims of a lot, once the sales have installed it.
struct DocumentPendingLotUse {
    PendingLotUse use;
};

Quantity pending_use_of_movement_rows(const Text<16>& article, const Text<30>& identifier) {
    Quantity net;
    ArchiveDesc* archive = open_movement_archive();
    if (!archive)
        return net;
    const MovementWindowState& state = movement_state(*archive);
    const LotDialogContext* dialog = state.lot_dialog && state.lot_dialog->open ? state.lot_dialog.get() : nullptr;
    // Without an open dialog this is -1, which matches no row; a context whose own row is negative
    // falls back on the row kept in the window state.
    const int edited = !dialog ? -1 : dialog->row >= 0 ? dialog->row : state.lot_dialog_row;
    // Rows and lot lists are paired by index, so the shorter of the two bounds the loop.
    const int rows = std::min(row_entry_count(*archive), static_cast<int>(state.lots.size()));
    for (int row = 0; row < rows; ++row) {
        if (row_entry(*archive, row).shown.rmca != article)
            continue;
        add_quantity(
            pending_lot_use(state.lots[static_cast<std::size_t>(row)], row == edited ? dialog : nullptr, identifier),
            net);
    }
    return net;
}

} // namespace

// An entry stored at 10 and now at 15 adds 5, one lowered to 4 adds -6; entries that share the
// identifier are summed.
Quantity pending_lot_use(const LotList& row_lots, const LotDialogContext* shown, const Text<30>& identifier) {
    Quantity net;
    for (std::size_t n = 0;; ++n) {
        const LotListEntry* entry = lot_at(row_lots, shown, n);
        if (!entry)
            break;
        if (entry->identifier != identifier)
            continue;
        add_quantity(entry->current, net);
        subtract_quantity(entry->stored, net);
    }
    return net;
}

void set_document_pending_lot_use(PendingLotUse use) {
    program_registry().to_fill<DocumentPendingLotUse>("the documents' use of lots").use = std::move(use);
}

ErrorOr<RowLots> load_row_lots(std::int32_t movement, int row) {
    RowLots lots;
    db::Scan<DBRTRow> links(LotMovementRowKey::by_movement, Int32(movement), Int16(static_cast<std::int16_t>(row)));
    for (const DBRTRow& link : links) {
        // A link whose lot has gone keeps its quantity, under no lot.
        LotListEntry entry;
        DBLORecord lot;
        if (TRY_VALUE(db::find(lot, LotKey::by_number, link.lot)) != 0) {
            entry.number = static_cast<std::uint32_t>(lot.head.number.get());
            entry.identifier = lot.identifier;
            entry.production = lot.production;
            entry.expiry = lot.expiry;
        }
        // All three start equal, so that pending_lot_use yields zero until the quantity is edited.
        entry.quantity = entry.stored = entry.current = link.quantity;
        add_quantity(link.quantity, lots.total);
        lots.lot_movement = static_cast<std::uint32_t>(link.head.master.get());
        lots.list.push_back(entry);
    }
    // A scan that fails midway also ends the loop, so without this check a partial list would pass
    // for the whole one.
    TRY(links.status());
    return lots;
}

Quantity lot_list_total(const LotList& list) {
    Quantity total;
    for (const LotListEntry& entry : list)
        add_quantity(entry.quantity, total);
    return total;
}

// The lots' total is the left operand, which fixes the sign: lots of 3 and 4 against a row of 10
// compare 7 with 10 and give a negative result.
int compare_lot_list_total(const Quantity& row_quantity, const LotList& list) {
    return DNCompare(lot_list_total(list), row_quantity);
}

// A negative claim raises the result: a stock of 20 with a claim of 5 gives 15, with a claim of -6
// it gives 26.
Quantity subtract_pending_lot_use(const Text<16>& article, const Text<30>& identifier, Quantity stock,
                                  FourCharCode caller) {
    if (caller == DBMVRecord::archive_code)
        subtract_quantity(pending_use_of_movement_rows(article, identifier), stock);
    else if (caller == "DBDF"_cc)
        if (const PendingLotUse& documents = program_registry().part<DocumentPendingLotUse>().use)
            subtract_quantity(documents(article, identifier), stock);
    return stock;
}

void clear_lot_list_entry(LotListEntry& entry) { entry = LotListEntry{}; }

ErrorOr<std::uint32_t> find_lot_movement_of(std::int32_t movement) {
    DBRTRow link;
    if (TRY_VALUE(db::find(link, LotMovementRowKey::by_movement, Int32(movement))) == 0)
        return 0u;
    return static_cast<std::uint32_t>(link.head.master.get());
}

ErrorCode delete_lot_movement(std::uint32_t number) {
    const RecordId id = TRY_VALUE(db::find_id(LotMovementKey::by_number, Int32(static_cast<std::int32_t>(number))));
    if (id == 0)
        return ok;
    const ErrorCode deleted = db::remove<DBMLRecord>(id);
    if (deleted.failed())
        report_error(deleted, "DLML"_cc);
    // The error is returned as well as reported, so a caller that reports it again would show it
    // twice.
    return deleted;
}

ErrorCode store_lot_movement(ArchiveDesc& lot_movements, bool is_new, std::uint32_t number) {
    if (lot_movements.window.rows_in_use <= 0)
        return ok;
    RecordId id = 0;
    if (!is_new) {
        id = TRY_VALUE(db::find_id(LotMovementKey::by_number, Int32(static_cast<std::int32_t>(number))));
        is_new = id == 0;
    }
    // A number the server does not hold is stored anew, and numbered as new records are.
    const ErrorCode checked = write_archive_record(lot_movements, is_new, id, WriteMode::Procedure);
    // A nonzero result here ends the call before the Direct write, so nothing is stored by that
    // second pass.
    if (is_ok_or_warning(checked) != 0)
        return checked;
    return write_archive_record(lot_movements, is_new, id, WriteMode::Direct);
}

db::MovementLot movement_lot_of(const LotListEntry& entry) {
    return {.number = entry.number,
            .identifier = entry.identifier,
            .quantity = entry.quantity,
            .production = entry.production,
            .expiry = entry.expiry};
}
