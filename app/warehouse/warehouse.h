// The warehouse: articles with their kits, suppliers and prices, price lists, unwanted articles, inventory data,
// framework agreements and discount classes.
#pragma once

#include "framework/ui/members/procedure_table.h"

class ProgramRegistry;

/// Their declarations and handlers; each archive's command is offered once both are there.
void register_warehouse(ProgramRegistry& registry);
/// The window procedures of the warehouse's own dialogs.
void add_warehouse_procedures(ProcedureTable& procedures);
