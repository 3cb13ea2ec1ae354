/*
 * Finds the layouts of a record kind by one of two paths: kind 0 goes through the program schema,
 * any other kind through a fixed table of dictionary ids. On either path, a layout that is looked
 * up but does not load makes the whole result empty, so no caller gets a head whose rows failed.
 */
#include "app/exchange/record_layouts.h"

#include "records/ledger/dbpn.h"
#include "records/schema.h"

#include <algorithm>

namespace {

/// The dictionary's ids of the layouts of each record kind, where an archive has kinds.
struct KindLayoutIds {
    FourCharCode archive;
    int kind;
    FourCharCode head;
    FourCharCode rows;
};

// A kind with no entry here is refused, even if the dictionary holds its layouts.
constexpr KindLayoutIds kind_layout_ids[] = {
    {DBPNRecord::archive_code, GeneralEntry::record_kind, GeneralEntry::layout_id, GeneralEntryRow::layout_id},
    {DBPNRecord::archive_code, VatEntry::record_kind, VatEntry::layout_id, VatEntryRow::layout_id},
    {DBPNRecord::archive_code, EuEntry::record_kind, EuEntry::layout_id, EuEntryRow::layout_id},
    {DBPNRecord::archive_code, TakingsEntry::record_kind, TakingsEntry::layout_id, TakingsEntryRow::layout_id},
    {DBPNRecord::archive_code, DailyTakingsEntry::record_kind, DailyTakingsEntry::layout_id,
     DailyTakingsEntryRow::layout_id},
};

// Does not open the dictionary: while its file is closed, the result is the same as for a layout
// that fails to load.
std::optional<ArchiveLayout> layout_of(FourCharCode id) {
    DataDictionary& dictionary = data_dictionary();
    ArchiveLayout layout;
    if (!dictionary.file.is_open() || load_layout_resource(dictionary.file, id, layout).failed())
        return std::nullopt;
    return layout;
}

} // namespace

std::optional<CarriedLayouts> carried_layouts(FourCharCode archive, int kind) {
    const ArchiveSchema* schema = program_schema().find(archive);
    if (kind == 0) {
        std::optional<ArchiveLayout> head = load_archive_layout(archive);
        if (!head)
            return std::nullopt;
        CarriedLayouts layouts{.head = std::move(*head)};
        // An archive that the schema does not know, or that names no rows there, is still carried,
        // by its head alone.
        if (schema && schema->rows != FourCharCode::None) {
            layouts.rows = load_archive_layout(schema->rows);
            if (!layouts.rows)
                return std::nullopt;
        }
        return layouts;
    }
    const auto ids = std::ranges::find_if(
        kind_layout_ids, [&](const KindLayoutIds& entry) { return entry.archive == archive && entry.kind == kind; });
    if (ids == std::end(kind_layout_ids))
        return std::nullopt;
    std::optional<ArchiveLayout> head = layout_of(ids->head);
    std::optional<ArchiveLayout> rows = layout_of(ids->rows);
    if (!head || !rows)
        return std::nullopt;
    return CarriedLayouts{.head = std::move(*head), .rows = std::move(*rows)};
}
