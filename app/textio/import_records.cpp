// Reading and storing the records of an import: the layouts of an archive's kinds, the descriptors they are read
// into, and the record that the file's key names.
#include "app/textio/import_records.h"

#include "app/shell/dictionary.h"
#include "app/shell/record_io.h"
#include "database/errors.h"
#include "database/qrm.h"
#include "framework/runtime/fields/field_value.h"
#include "records/ledger/dbpn.h"
#include "records/schema.h"
#include "resources/textio/textio.h"

#include <algorithm>

ErrorCode find_record_id(ArchiveDesc& archive) {
    if (!archive.handler)
        return 0;
    const ErrorCode id = archive.handler(archive, ArchiveEvent::FindKey, {}, ByteView(archive.window.record));
    return id == ER_NO_KEY ? ErrorCode(0) : id;
}

ArchiveLayouts ArchiveLayouts::of(const ArchiveDesc& archive) {
    ArchiveLayouts layouts;
    if (archive.code == DBPNRecord::archive_code) {
        // An entry is sent and read in the layout of its type.
        layouts.heads = {std::nullopt,      GeneralEntry::layout(), VatEntry::layout(),
                         EuEntry::layout(), TakingsEntry::layout(), DailyTakingsEntry::layout()};
        layouts.rows = {std::nullopt,         GeneralEntryRow::layout(), VatEntryRow::layout(),
                        EuEntryRow::layout(), TakingsEntryRow::layout(), std::nullopt};
        return layouts;
    }
    const auto keep = [&](std::optional<ArchiveLayout> layout) -> std::optional<RecordLayout> {
        if (!layout)
            return std::nullopt;
        auto owned = std::make_shared<ArchiveLayout>(std::move(*layout));
        layouts.owned.push_back(owned);
        return owned->layout();
    };
    layouts.heads[0] = keep(load_archive_layout(archive.code));
    if (has(archive.flags, ArchiveFlags::HasRows) && archive.detail_archive != FourCharCode::None)
        layouts.rows[0] = keep(load_archive_layout(archive.detail_archive));
    return layouts;
}

bool is_typed_archive(const ArchiveDesc& archive) {
    if (archive.code == DBPNRecord::archive_code)
        return true;
    return has(archive.flags, ArchiveFlags::HasRows) && archive.code != "DBMG"_cc;
}

RecordDescriptor head_descriptor(ArchiveDesc& archive, const RecordLayout& layout) {
    if (archive.window.record.size() < layout.record_size)
        archive.window.record.resize(layout.record_size, 0);
    // Nothing of the record before it: a number left in a head that no column gives would be kept as taken.
    std::fill_n(archive.window.record.begin(), layout.record_size, std::uint8_t{0});
    const RecordDescriptor record(layout.fields, ByteSpan(archive.window.record).first(layout.record_size));
    FVClearRecord(record);
    return record;
}

std::optional<RecordDescriptor> row_descriptor(ArchiveDesc& archive, const RecordLayout& layout, int kind, int n) {
    const int stride = archive.row_sizes[static_cast<std::size_t>(kind)] > 0
                           ? archive.row_sizes[static_cast<std::size_t>(kind)]
                           : static_cast<int>(layout.record_size);
    const std::size_t wanted = static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(stride);
    try {
        if (n >= archive.window.rows_allocated || archive.window.rows.size() < wanted) {
            // Twice as many rows each time, of the largest row, as the descriptor keeps them.
            const int rows = std::max({archive.window.rows_allocated * 2, n + 1, 4});
            const std::size_t bytes =
                static_cast<std::size_t>(rows) * static_cast<std::size_t>(std::max(archive.largest_row, stride));
            archive.window.rows.resize(std::max(bytes, wanted), 0);
            archive.window.rows_allocated = rows;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const ByteSpan bytes =
        ByteSpan(archive.window.rows)
            .subspan(wanted - static_cast<std::size_t>(stride), std::min<std::size_t>(layout.record_size, stride));
    const RecordDescriptor row(layout.fields, bytes);
    FVClearRecord(row);
    return row;
}

ErrorCode load_import_template(FourCharCode archive, ItemSet& set) {
    DataDictionary& dictionary = data_dictionary();
    if (!dictionary.file.is_open())
        return ER_NOT_FOUND;
    return FMLoadItemSet(set, dictionary.file, code_from_text("IM" + code_to_text(archive).substr(2)));
}

bool is_passed_over(const SourceLine& line) { return line.text.empty() || line.text.starts_with("//"); }

bool is_key_taken(ErrorCode code) { return code == ER_KEY_TAKEN || code == ER_TABLE_KEY_TAKEN; }

ErrorCode check_deletion(ArchiveDesc& archive, RecordId& id) {
    const ErrorCode found = find_record_id(archive);
    if (found.failed())
        return found;
    if (found.value() == 0)
        return msg::nothing_found; // the record to delete is not there
    id = found.value();
    return QRMAskDelete(archive.code, id);
}

ErrorCode read_stored_record(ArchiveDesc& archive, RecordId id) {
    if (has(archive.flags, ArchiveFlags::HasRows))
        return read_archive_record(archive, id);
    archive.window.rows_in_use = 0;
    return QRMGetArchFromRecID(archive.code, id, archive.window.record);
}

ErrorCode check_update(ArchiveDesc& archive, const RecordLayout& head, RecordId& id, bool& is_new, RecordPlace& place,
                       ErrorCode taken, const std::function<std::optional<ReadFailure>(RecordDescriptor)>& read_over) {
    const ErrorCode found = find_record_id(archive);
    if (found.failed())
        return found;
    if (found.value() == 0)
        return taken;
    id = found.value();
    TRY(read_stored_record(archive, id));
    const RecordDescriptor record(head.fields, ByteSpan(archive.window.record).first(head.record_size));
    if (const std::optional<ReadFailure> failed = read_over(record)) {
        place = failed->place;
        return failed->code;
    }
    is_new = false;
    return write_archive_record(archive, false, id, WriteMode::Procedure);
}

ErrorCode store_record(ArchiveDesc& archive, bool deletion, bool is_new, RecordId id) {
    return deletion ? delete_archive_record(archive, id)
                    : write_archive_record(archive, is_new, id, WriteMode::Direct, NumberChoice::Keep);
}
