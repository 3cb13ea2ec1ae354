#include "app/orders/orders.h"

#include "framework/runtime/program_registry.h"
#include "resources/orders/declared_handlers.h"

void register_orders(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    declared::register_orders_handlers(registry);
}

void add_orders_procedures(ProcedureTable& procedures) { static_cast<void>(procedures); }
