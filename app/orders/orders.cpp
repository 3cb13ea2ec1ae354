#include "app/orders/orders.h"

#include "framework/runtime/program_registry.h"

void register_orders(ProgramRegistry& registry) { const UseProgramRegistry filling(registry); }

void add_orders_procedures(ProcedureTable& procedures) { static_cast<void>(procedures); }
