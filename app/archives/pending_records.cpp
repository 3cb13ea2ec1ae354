// Calls into the list windows that the record window makes while that work is on another branch.
#include "app/archives/archive_windows.h"

// TEMPORARY until the lists work lands
void show_list_counters(ArchiveDesc& archive) {
    if (count_archive_records(archive).succeeded())
        archive.list_count = archive.selection ? static_cast<int>(archive.selection->size()) : archive.record_count;
}

// TEMPORARY until the lists work lands
void show_selection_counts(ArchiveDesc&, int, int) {}

// TEMPORARY until the lists work lands
void clear_list_selection(ArchiveDesc& archive) { archive.selection.reset(); }

// TEMPORARY until the lists work lands
void select_list_row(ArchiveDesc& archive, int row) { archive.list_position = row; }

// TEMPORARY until the lists work lands
void set_list_window_title(WindowId, ArchiveDesc&) {}

// TEMPORARY until the lists work lands
void drop_selection_records(ArchiveDesc&) {}

// TEMPORARY until the lists work lands
int open_archive_record_by_key(FourCharCode, int, ByteView) { return 0; }
