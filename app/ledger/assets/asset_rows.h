// The movements of an asset as its record window shows them, and back: each row carries the journal entry that made
// it in a hidden field, so that the link moves with its row however the rows are moved, inserted or deleted.
#pragma once

#include "records/ledger/dbce.h"
#include "records/rules/asset_figures.h"
#include "resources/ledger/assets.h"

#include <span>
#include <vector>

using AssetRowEntry = AssetRowsRow;
inline constexpr int asset_row_fields = 9;

/// A movement counts once it has its date.
inline bool is_row_in_use(const AssetRowEntry& row) { return row.rcdt.is_set(); }

AssetRowEntry asset_row_entry_of(const DBRCRow& row, bool clear_link);

/// What the figures read of a row of the window.
AssetMovementFigures movement_figures(const AssetRowEntry& row);

/// The rows that the figures count: those of the page and, after them, the rows read past its last one, which the
/// page does not show but a save keeps.
std::vector<AssetMovementFigures> asset_rows_for_figures(std::span<const AssetRowEntry> shown,
                                                         std::span<const DBRCRow> loaded);

/// What a save of an asset sends as its rows: the dated rows of the page in their order, each with its own journal
/// link and what the page does not show from the row read at its place, then those read past the page, then what
/// postings added meanwhile.
std::vector<DBRCRow> asset_rows_to_store(std::span<const AssetRowEntry> shown, std::span<const DBRCRow> loaded,
                                         std::span<const DBRCRow> stored_now, std::int32_t asset);
