#include "app/warehouse/movements/movement_hooks.h"

#include "framework/runtime/program_registry.h"

namespace {

/// The hooks belong to the program's registry, filled before anyone logs in.
MovementHooks& hooks_to_fill() { return program_registry().to_fill<MovementHooks>("a stock movement window's hook"); }

} // namespace

void set_movement_labels(MovementLabels labels) { hooks_to_fill().labels = std::move(labels); }

void set_order_fulfilment_close(OrderFulfilmentClose close) {
    hooks_to_fill().close_order_fulfilment = std::move(close);
}

const MovementHooks& movement_hooks() { return program_registry().part<MovementHooks>(); }
