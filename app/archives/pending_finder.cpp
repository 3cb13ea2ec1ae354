#include "app/archives/archive_windows.h"

// TEMPORARY until the lists work lands
void reset_list_index(ArchiveDesc& archive, int index) {
    archive.key_number = index;
    archive.selection.reset();
}

// TEMPORARY until the lists work lands
void show_selection_counts(ArchiveDesc&, int, int) {}

// TEMPORARY until the lists work lands
void drop_selection_records(ArchiveDesc&) {}

// TEMPORARY until the lists work lands
int open_archive_record_by_spec(ArchiveDesc&, int, const RecordSpec&) { return 0; }
