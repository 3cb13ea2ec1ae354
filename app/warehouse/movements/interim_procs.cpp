// Interim: each definition goes when its own file defines it.
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/lots/lot_lists.h"
#include "app/warehouse/movements/movement_state.h"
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

// Lots (task lotdialog)
ErrorOr<RowLots> load_row_lots(std::int32_t, int) { return RowLots{}; }
int compare_lot_list_total(const Quantity&, const LotList&) { return 0; }
Quantity lot_list_total(const LotList&) { return {}; }
Quantity subtract_pending_lot_use(const Text<16>&, const Text<30>&, Quantity stock, FourCharCode) { return stock; }
ErrorOr<std::uint32_t> find_lot_movement_of(std::int32_t) { return 0u; }
ErrorCode delete_lot_movement(std::uint32_t) { return ok; }
ErrorCode store_lot_movement(ArchiveDesc&, bool, std::uint32_t) { return ok; }
db::MovementLot movement_lot_of(const LotListEntry&) { return {}; }
void open_lot_dialog(std::shared_ptr<LotDialogContext>) {}
void update_lot_button(MovementWindowState&, DayNumber) {}
void update_lot_column(MovementWindowState&) {}
ErrorCode check_movement_lots_complete(MovementWindowState&) { return ok; }

// Prints (task prints)
void print_movement(ArchiveDesc&, bool) {}
void print_movement_counterpart(ArchiveDesc&) {}
