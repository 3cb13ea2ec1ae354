// Writing one change of a fixed asset, its card or one of its movements, and the marks that a journal entry keeps of
// the assets made from it.
#pragma once

#include "database/types.h"
#include "framework/runtime/error.h"
#include "records/ledger/dbce.h"

#include <cstdint>

enum class AssetAction : std::int16_t { None = 0, Create = 1, Change = 2, Delete = 3 };

/// -3 for a row position that the asset does not have.
inline constexpr ErrorCode ER_NO_SUCH_ASSET_ROW = -3;

/// One card or one movement row of the asset `id` (0 for a card to insert). A card replaces the stored head (a new
/// one starts with no rows) or, with Delete, deletes the asset and writes nothing more; a row is appended (Create),
/// replaces the row at `position` from 1 (Change) or is taken out with the later rows moving up (Delete). Either way
/// the card's updated, depreciated and non-depreciable values are brought up to date with its value and rows, as the
/// asset window does when it saves. The write is checked first and stored only when the check lets it through. -1 when
/// there is nothing to write.
ErrorCode write_asset_change(const DBCERecord* card, const DBRCRow* row, RecordId id, int position, AssetAction action);

/// What the flags of a journal entry say of its fixed assets.
inline constexpr std::uint32_t entry_moves_assets = 0x10000;
inline constexpr std::uint32_t entry_made_asset_cards = 0x400;
inline constexpr std::uint32_t entry_made_asset_movements = 0x800;

/// The entry's three asset marks replaced by `bits`; the rest of the entry as it is.
ErrorCode set_entry_asset_flags(std::int32_t entry, std::uint32_t bits);
