/*
 * Applies one change to an asset in memory, recomputes the three stored figures from the rows that
 * result, and writes head and rows through one insert or update. Deleting a card skips all of this
 * and removes the record at once. The marks of the journal entry are a separate write, which
 * touches nothing of the entry but its flags.
 */
#include "app/ledger/assets/asset_changes.h"

#include "app/ledger/assets/asset_rows.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "database/request.h"
#include "records/ledger/dbpn.h"
#include "records/rules/asset_figures.h"

#include <vector>

namespace {

/// The figures that the asset window shows and saves, from the card's value and its rows as they now are.
void refresh_asset_figures(db::Request<DBCERecord>& asset) {
    (void)QRMUpdate_Local_CoFix(session().fixed_data);
    std::vector<AssetMovementFigures> rows;
    for (const DBRCRow& row : asset.rows)
        rows.push_back(movement_figures(asset_row_entry_of(row, false)));
    DBCERecord& card = asset.record;
    const AssetTotals totals = compute_asset_totals(company_rules(), card.depreciable_value, card.fiscal_rate,
                                                    session().fixed_data.minimum_depreciation, rows);
    card.updated_value = totals.updated;
    card.depreciated_value = totals.depreciated;
    card.non_depreciable_value = totals.non_depreciable;
}

} // namespace

ErrorCode write_asset_change(const DBCERecord* card, const DBRCRow* row, RecordId id, int position,
                             AssetAction action) {
    if (!card && !row)
        return -1;
    // With id 0 the request stays empty and ends in an insert. Otherwise head and rows are loaded
    // first, so that a change of one row keeps all the others.
    db::Request<DBCERecord> asset;
    if (id != 0)
        TRY(asset.load(id));
    if (card) {
        if (action == AssetAction::Delete)
            return id == 0 ? ErrorCode(ER_NO_KEY) : db::remove<DBCERecord>(id);
        // The whole head is replaced, so the card passed must carry the fields to be kept. On a
        // Change the loaded rows stay.
        asset.record = *card;
        if (action == AssetAction::Create)
            asset.rows.clear();
    }
    if (row) {
        // Positions count from 1: with 3 rows, 3 is index 2, while 0 and 4 are refused. Create
        // does not look at the position.
        const bool in_rows = position >= 1 && position <= static_cast<int>(asset.rows.size());
        switch (action) {
            case AssetAction::Create: asset.rows.push_back(*row); break;
            case AssetAction::Change:
                if (!in_rows)
                    return ER_NO_SUCH_ASSET_ROW;
                asset.rows[static_cast<std::size_t>(position - 1)] = *row;
                break;
            case AssetAction::Delete:
                if (!in_rows)
                    return ER_NO_SUCH_ASSET_ROW;
                asset.rows.erase(asset.rows.begin() + (position - 1));
                break;
            default: return -1;
        }
    }
    // A card changed from its entry takes a new value, which its movements still change.
    refresh_asset_figures(asset);
    // A warning does not stop the write; any other failure returns before anything is stored.
    const ErrorCode checked = id == 0 ? asset.check_insert() : asset.check_update();
    if (checked.failed() && !is_warning(checked))
        return checked;
    return id == 0 ? asset.insert() : asset.update();
}

ErrorCode set_entry_asset_flags(std::int32_t entry, std::uint32_t bits) {
    DBPNRecord found{};
    const RecordId id = TRY_VALUE(db::required(db::find(found, JournalEntryKey::by_number, entry)));
    return db::modify<DBPNRecord>(id, [bits](DBPNRecord& record) {
        // The three marks are cleared before the new ones go in: flags 0x10401 with bits 0x10800
        // become 0x10801. The bits are not masked, so they should hold marks only.
        const std::uint32_t marks = entry_moves_assets | entry_made_asset_cards | entry_made_asset_movements;
        const std::uint32_t flags = static_cast<std::uint32_t>(record.flags.get());
        record.flags = static_cast<EntryFlags>((flags & ~marks) | bits);
    });
}
