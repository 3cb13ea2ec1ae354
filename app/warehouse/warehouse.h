// The warehouse: articles with their kits, suppliers and prices, price lists, unwanted articles, inventory data,
// framework agreements, discount classes, and the prints of its archives and stock movements.
#pragma once

class ProgramRegistry;
class ProcedureTable;

/// Their declarations and handlers; each archive's command is offered once both are there.
void register_warehouse(ProgramRegistry& registry);
/// The procedures of the warehouse's own windows.
void add_warehouse_procedures(ProcedureTable& procedures);
