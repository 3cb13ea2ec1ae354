// Calls into the list windows while that work is on another branch.
#include "app/archives/archive_windows.h"

// TEMPORARY until the lists work lands
int open_archive_list_window(int, int, int) { return 0; }

// TEMPORARY until the lists work lands
int open_archive_window(ArchiveDesc&) { return 0; }

// TEMPORARY until the lists work lands
void reset_list_index(ArchiveDesc& archive, int index) {
    archive.key_number = index;
    archive.selection.reset();
}

// TEMPORARY until the lists work lands
int open_archive_record_by_spec(ArchiveDesc&, int, const RecordSpec&) { return 0; }

// TEMPORARY until the lists work lands
void show_list_counters(ArchiveDesc&) {}

// TEMPORARY until the lists work lands
void show_selection_counts(ArchiveDesc&, int, int) {}

// TEMPORARY until the lists work lands
void clear_list_selection(ArchiveDesc&) {}

// TEMPORARY until the lists work lands
void select_list_row(ArchiveDesc&, int) {}

// TEMPORARY until the lists work lands
void set_list_window_title(WindowId, ArchiveDesc&) {}

// TEMPORARY until the lists work lands
void drop_selection_records(ArchiveDesc&) {}

// TEMPORARY until the lists work lands
int open_archive_record_by_key(FourCharCode, int, ByteView) { return 0; }
