// Filling the open stock movement from an order: a load from a supplier order, an unload or transfer from a customer
// order, with the order link kept in each row.
#pragma once

#include "framework/runtime/error.h"

#include <cstdint>

struct MovementWindowState;

/// From the order of that number (by key 1, or the progressive number when the company says so): the head, then a
/// row for each order row still to deliver. 0, or the message of what refused the order.
ErrorCode fill_movement_from_order(MovementWindowState& state, std::int32_t number);
