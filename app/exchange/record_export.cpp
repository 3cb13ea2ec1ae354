#include "app/exchange/record_export.h"

#include "app/exchange/record_layouts.h"
#include "database/database.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/decimal.h"
#include "records/ledger/dbpa.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

/// Rows of an open item that its journal entry made: posting that entry makes them again.
bool is_entry_row(FourCharCode archive, ByteView row) {
    if (archive != DBPARecord::archive_code || row.size() < sizeof(DBRPRow))
        return false;
    DBRPRow item_row;
    std::memcpy(&item_row, row.data(), sizeof item_row);
    return item_row.journal_entry.get() != 0;
}

/// As the descriptor's rows are laid out: the kind's own size, else that of kind 0.
std::size_t row_stride(const ArchiveDesc& archive, int kind, std::size_t layout_size) {
    const auto place = static_cast<std::size_t>(std::min(kind, static_cast<int>(record_kinds) - 1));
    const int size = archive.row_sizes[place] > 0 ? archive.row_sizes[place] : archive.row_sizes[0];
    return size > 0 ? static_cast<std::size_t>(size) : layout_size;
}

/// The stock movement whose lots follow the record: the movement itself, or the one that a fiscal document made
/// (none while it has not made one).
ErrorOr<std::optional<DBMVRecord>> movement_of_record(const ArchiveDesc& archive) {
    if (archive.code == DBMVRecord::archive_code && archive.window.record.size() >= sizeof(DBMVRecord)) {
        DBMVRecord movement;
        std::memcpy(&movement, archive.window.record.data(), sizeof movement);
        return std::optional<DBMVRecord>(movement);
    }
    if (archive.code != DBDFRecord::archive_code || archive.window.record.size() < sizeof(DBDFRecord))
        return std::optional<DBMVRecord>();
    DBDFRecord document;
    std::memcpy(&document, archive.window.record.data(), sizeof document);
    DBMVRecord movement{};
    if (document.head.number.get() == 0 ||
        TRY_VALUE(db::find(movement, StockMovementKey::by_document, document.head.number)) == 0)
        return std::optional<DBMVRecord>();
    return std::optional<DBMVRecord>(movement);
}

/// What the movement moved of each lot: "99", the article, the lot, the quantity and the whole number of each row of
/// its lot movements, which are filed under the movement's date. A document's lots are its movement's, whose rows
/// are the document's article rows in order: the whole number is the article row's among them.
ErrorCode write_lot_lines(const ArchiveDesc& archive, FileHandle& file) {
    const std::optional<DBMVRecord> found = TRY_VALUE(movement_of_record(archive));
    if (!found)
        return ok;
    const DBMVRecord& movement = *found;
    const std::int32_t number = movement.head.number.get();
    db::Scan<DBMLRecord> lot_movements(DBMLRecord::Key::by_date, movement.date);
    for (DBMLRecord* head = lot_movements.next(); head; head = lot_movements.next()) {
        db::Request<DBMLRecord> lot_movement;
        TRY(lot_movement.load(lot_movements.id()));
        for (const DBRTRow& row : lot_movement.rows) {
            if (row.movement.get() != number)
                continue;
            DBLORecord lot{};
            TRY(db::required(db::find(lot, DBLORecord::Key::by_number, row.lot.get())));
            std::string line = std::to_string(lot_line_type);
            line += '\t';
            line += lot.article.view();
            line += '\t';
            line += lot.identifier.view();
            line += '\t' + DNToText(row.quantity) + '\t' + std::to_string(row.movement_row.get()) + "\r\n";
            TRY(FAWriteExact(file, std::string_view(line)));
        }
    }
    return lot_movements.status();
}

} // namespace

ErrorCode export_record_with_rows(ArchiveDesc& archive, const ItemSet& items, FileHandle& file,
                                  RecordExportOptions options) {
    const std::optional<CarriedLayouts> layouts =
        carried_layouts(archive.code, std::max(archive.window.record_kind, 0));
    return layouts ? export_record_with_rows(archive, items, file, options, *layouts) : ER_NOT_FOUND;
}

ErrorCode export_record_with_rows(ArchiveDesc& archive, const ItemSet& items, FileHandle& file,
                                  RecordExportOptions options, const CarriedLayouts& layouts) {
    const int kind = std::max(archive.window.record_kind, 0);
    const int head_type = head_line_type(kind);
    const int row_type = head_type + 1;
    const ConstRecordDescriptor head(layouts.head.layout(), archive.window.record);
    const bool has_row_type = static_cast<std::size_t>(row_type) < items.record_types.size();

    const bool has_rows = layouts.rows && archive.window.rows_in_use > 0;
    // Rows that the template cannot carry would be lost without a word; the head is not written without them.
    if (has_rows && !has_row_type)
        return ER_NOT_FOUND;
    if (!options.repeat_heads)
        TRY(FMWriteTextRecordEx(items, file, head, head_type));
    if (!has_rows)
        return options.lots ? write_lot_lines(archive, file) : ok;
    const std::size_t row_size = layouts.rows->record_size;
    const std::size_t stride = row_stride(archive, kind, row_size);
    for (int n = 0; n < archive.window.rows_in_use; ++n) {
        const std::size_t start = static_cast<std::size_t>(n) * stride;
        if (start + row_size > archive.window.rows.size())
            break;
        const ByteView row = ByteView(archive.window.rows).subspan(start, row_size);
        if (!options.all_records && is_entry_row(archive.code, row))
            continue;
        if (options.repeat_heads)
            TRY(FMWriteTextRecordEx(items, file, head, head_type, TextLineEnd::LeaveOpen));
        TRY(FMWriteTextRecordEx(items, file, ConstRecordDescriptor(layouts.rows->layout(), row), row_type));
    }
    return options.lots ? write_lot_lines(archive, file) : ok;
}
