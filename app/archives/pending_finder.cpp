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

// TEMPORARY until the conditions work lands
int sel_create_query(FourCharCode, FourCharCode) { return -1; }

// TEMPORARY until the conditions work lands
int sel_delete_query(FourCharCode) { return -1; }

// TEMPORARY until the conditions work lands
void sel_open_editor(FourCharCode) {}

// TEMPORARY until the conditions work lands
bool sel_pack_conditions(FourCharCode, ByteVector&) { return false; }
