/*
 * Ties the movement window's state to its archive and reaches the row entries through the
 * archive's row pages.
 */
#include "app/warehouse/movements/movement_state.h"

#include "app/archives/row_pages.h"
#include "app/warehouse/lots/lot_dialog.h"

bool MovementWindowState::is_new() const { return archive == nullptr || archive->window.record_id == 0; }

MovementType MovementWindowState::type() const {
    // Without an archive the movement counts as a load.
    return archive ? static_cast<MovementType>(archive->record_type) : MovementType::Load;
}

MovementWindowState& movement_state(ArchiveDesc& archive) {
    MovementWindowState& state = window_state<MovementWindowState>(archive);
    // Set at each call, because is_new() and type() depend on this pointer.
    state.archive = &archive;
    return state;
}

ArchiveDesc* open_movement_archive() { return find_archive_desc(DBMVRecord::archive_code); }

MovementRowEntry& row_entry(ArchiveDesc& archive, int row) {
    return *record_at<MovementRowEntry>(page_row(archive, row));
}

int row_entry_count(const ArchiveDesc& archive) { return page_row_count(archive); }
