#include "app/orders/orders.h"

#include "app/orders/alternative_codes.h"
#include "framework/runtime/program_registry.h"

void register_orders(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    register_alternative_codes();
}

void add_orders_procedures(ProcedureTable& procedures) { add_alternative_codes_procedures(procedures); }
