// Interim: each definition goes when its own file defines it.
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/movements/order_fill.h"

// Orders (task orders)
ErrorCode fill_movement_from_order(MovementWindowState&, std::int32_t) { return ok; }
