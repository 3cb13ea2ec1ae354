// Interim: each definition goes when its own file defines it.
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/movements/order_fill.h"
#include "app/warehouse/prints/movement_prints.h"

// Rows (task moverows)
void load_movement_entries(MovementWindowState&, bool) {}
ErrorCode collect_movement_rows(MovementWindowState&) { return ok; }
void clear_row_entry(MovementWindowState&, int) {}
void clear_form_row(MovementRowsRow&) {}
void reset_row_lots(MovementWindowState&, int) {}
void update_lot_mark(MovementWindowState&, int, bool) {}
Text<2> compute_lot_mark(const MovementWindowState&, int, bool) { return lot_mark_none; }
void init_lot_mark(MovementWindowState&, int, bool) {}
bool lots_active(const MovementWindowState&, DayNumber) { return false; }
void show_row_detail(MovementWindowState&, int, bool) {}
void show_movement_totals(MovementWindowState&, bool) {}
FieldProc movement_rows_field_proc(MovementWindowState&) { return {}; }
FieldProc movement_detail_field_proc(MovementWindowState&) { return {}; }
void explode_kit_into_rows(MovementWindowState&) {}

// Head (task movewin)
FieldProc movement_head_field_proc(MovementWindowState&) { return {}; }
void propagate_customer_agent(MovementWindowState&, const Text<4>&) {}
int get_title_class(MovementWindowState&, FourCharCode) { return 0; }
ErrorCode check_causal_class(MovementWindowState&, const Text<4>&, MovementType) { return ok; }

// Orders (task orders)
ErrorCode fill_movement_from_order(MovementWindowState&, std::int32_t) { return ok; }

// Prints (task prints)
void print_movement(ArchiveDesc&, bool) {}
void print_movement_counterpart(ArchiveDesc&) {}
