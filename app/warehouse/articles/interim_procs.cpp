// Placeholders until the forms that own these procedures land; each is replaced by its own file.
#include "app/warehouse/articles/active_list.h"
#include "app/warehouse/articles/active_supplier.h"
#include "app/warehouse/articles/kits.h"

void open_active_supplier_window(ArchiveDesc&) {}
void show_active_list_price(ArchiveDesc&, std::int32_t, ActiveListReference) {}
void open_active_list_window(ArchiveDesc&) {}
ErrorCode store_active_list_price(ArchiveDesc&) { return ok; }
ErrorCode kit_head_field_proc(FieldCall&) { return ok; }
ErrorCode kit_rows_field_proc(FieldCall&) { return ok; }
ErrorCode associated_field_proc(FieldCall&) { return ok; }
