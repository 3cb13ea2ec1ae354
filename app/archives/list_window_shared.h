// What the list windows' files share: the state common to every list window and the pieces of an open list that
// the requests of other windows reach.
#pragma once

#include "app/archives/list_window.h"
#include "database/request_block.h"
#include "database/types.h"
#include "framework/runtime/tasks/ticks.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/shell/cursors.h"

#include <cstdint>
#include <optional>
#include <string>

namespace list_windows {

/// Over the header: a column by which the list can be ordered, or a column of a shown selection.
enum class HeaderHover { None = 0, Index = 1, Selection = 2 };

struct GoToRecordRequest {
    FourCharCode archive = FourCharCode::None;
    int index = 0;
    RecordSpec spec{};
};

/// What all list windows share.
struct ListWindowsShared {
    std::uint32_t cascade_mask = 0;
    int pending_slot = -1;              ///< of the list window being opened
    int pending_number = 0;             ///< the creation record of the list window being opened
    bool pending_standard_size = false; ///< it opens at the standard size, to be fitted to its columns
    FourCharCode typed_archive = FourCharCode::None;
    std::string typed;
    Ticks last_key = 0;
    HeaderHover hover = HeaderHover::None;
    std::optional<GoToRecordRequest> go_to;
    std::optional<Cursor> index_cursor;
    std::optional<Cursor> selection_cursor;
};

ListWindowsShared& shared();

int list_layout_of(const ArchiveDesc& archive);
const CatalogEntry* catalogue_entry(FourCharCode archive);
DialogObject* list_dialog(const ArchiveDesc& archive);
RecordId shown_record_id(ArchiveDesc& archive, int row);
ErrorCode read_shown_record(ArchiveDesc& archive, RecordId id, ByteVector& record);
void apply_sort_controls(DialogObject& dialog, const ArchiveDesc& archive, int block);
void show_count_text(DialogObject& dialog, FourCharCode item, int count, bool table);
void open_record_window_with(ArchiveDesc& archive, RecordCommand command, RecordId id = 0);

} // namespace list_windows
