#include "app/warehouse/warehouse.h"

#include "app/warehouse/discounts/class_search.h"
#include "framework/runtime/program_registry.h"
#include "resources/warehouse/declared_handlers.h"

void register_warehouse(ProgramRegistry& registry) {
    const UseProgramRegistry filling(registry);
    // The archives' handlers, which their declarations in resources/warehouse/ name.
    declared::register_warehouse_handlers(registry);
}

void add_warehouse_procedures(ProcedureTable& procedures) { add_class_search_procedures(procedures); }
