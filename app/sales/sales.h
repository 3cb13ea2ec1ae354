// Sales: the fiscal documents (delivery notes, invoices, credit notes and the other kinds) with their rows, priced,
// totalled and moving the stock.
#pragma once

class ProgramRegistry;
class ProcedureTable;

/// Their declarations and handlers; each archive's command is offered once both are there.
void register_sales(ProgramRegistry& registry);
/// The procedures of the sales' own windows.
void add_sales_procedures(ProcedureTable& procedures);
