// Calls into the archive windows of other groups that are not on this branch yet.
#include "app/archives/archive_windows.h"

// TEMPORARY until the lists work lands
int format_list_row_text(std::string& text, ArchiveDesc&, ByteView, bool& deleted) {
    text.clear();
    deleted = false;
    return 0;
}

// TEMPORARY until the lists work lands
void send_record_command(ArchiveDesc&, RecordCommand, RecordId) {}
