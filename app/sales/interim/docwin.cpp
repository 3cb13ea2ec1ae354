// Until the window's lots, load and collect are written: nothing. The task that writes them deletes this file.
#include "app/sales/documents/document_state.h"

bool document_lots_active(const DocumentWindowState&, DayNumber) { return false; }
void update_row_lot_mark(DocumentWindowState&, int, bool) {}
void set_new_row_lot_mark(DocumentWindowState&, int, bool) {}
ErrorCode check_row_lots_complete(DocumentWindowState&) { return ok; }
void refresh_lot_button(DocumentWindowState&) {}
void show_lot_column(DocumentWindowState&) {}
void refresh_row_lot_marks(DocumentWindowState&) {}
void open_row_lot_dialog(DocumentWindowState&) {}
void take_row_lots(DocumentWindowState&) {}
db::MovementLots document_lots_of(const DocumentWindowState&) { return {}; }
void load_document_into_window(DocumentWindowState&, bool) {}
ErrorCode collect_document_for_save(DocumentWindowState&) { return ok; }
void open_preset_instalments(DocumentWindowState&) {}
void open_descriptive_rows(DocumentWindowState&) {}
