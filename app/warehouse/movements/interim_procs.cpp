// Interim: each definition goes when its own file defines it.
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/movements/order_fill.h"

// Head (task movewin)
FieldProc movement_head_field_proc(MovementWindowState&) { return {}; }
void propagate_customer_agent(MovementWindowState&, const Text<4>&) {}
int get_title_class(MovementWindowState&, FourCharCode) { return 0; }
ErrorCode check_causal_class(MovementWindowState&, const Text<4>&, MovementType) { return ok; }

// Orders (task orders)
ErrorCode fill_movement_from_order(MovementWindowState&, std::int32_t) { return ok; }
