// Calls into the list and record windows that this branch does not have yet.
#include "app/archives/archive_windows.h"

// TEMPORARY until the lists work lands
int open_archive_list_window(int, int, int) { return 0; }

// TEMPORARY until the lists work lands
int open_archive_window(ArchiveDesc&) { return 0; }

// TEMPORARY until the records work lands
int get_record_state(FourCharCode archive) { return find_archive_desc(archive) ? 0 : -1; }

// TEMPORARY until the records work lands
ErrorCode save_archive_form(WindowId, DialogObject&, FourCharCode) { return ErrorCode(-9999); }
