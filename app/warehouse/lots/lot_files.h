// The lot movements' window as its export reads it, and the two text files of the lots of the movement on screen:
// the plain lot file and, with Ctrl held on "Esporta", the file for the customer's distributor.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/files/file.h"
#include "framework/runtime/files/file_spec.h"
#include "records/rules/lot_files.h"
#include "resources/warehouse/lots.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

/// A row of the window's store of rows: what the rows page shows, then the stock movement row that the lot row is
/// tied to (0 for a row typed here), which a save gives back while the row keeps a lot.
struct LotMovementPageRow {
    LotMovementRowsRow shown;
    Int32 movement;
    Int16 movement_row;
};

/// What the window remembers of the lot movement shown: the stock movement tied to its first stored row.
struct LotMovementWindow {
    std::int32_t tied_movement = 0;
};
LotMovementWindow& lot_movement_window(ArchiveDesc& lot_movements);

/// The head form and the rows that name a lot, over every page, as the window holds them now, saved or not.
struct LotMovementShown {
    LotFileHead head;
    std::vector<LotFileLot> lots;
};
LotMovementShown lot_movement_shown(ArchiveDesc& lot_movements);

/// The customer's order that moved the stock movement: the order of its first row. Blank when there is no movement,
/// it has no rows or the order does not exist.
LotFileOrder customer_order_of_movement(std::int32_t movement);

/// Writes one line of the distributor's file from a record of 286 characters.
ErrorCode write_customer_lot_line(FileHandle& file, std::string_view record, std::string_view maker);

/// Writes the file's lines.
using LotFileWriter = std::function<ErrorCode(FileHandle& file)>;
/// Writes the whole file into the folder, through a temporary file, so that nothing of it stays when a write fails.
ErrorCode write_lot_file(const FileSpec& folder, std::string_view name, const LotFileWriter& write);

/// "Esporta": writes the file of the movement shown into the program's folder, then tells the user its name, or the
/// error that stopped it.
void export_lot_file(ArchiveDesc& lot_movements, bool for_customer);
