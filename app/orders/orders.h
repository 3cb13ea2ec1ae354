// Orders: the orders to suppliers and from customers, with their rows, priced and totalled, and the quantities on
// order and committed that they give the articles.
#pragma once

class ProgramRegistry;
class ProcedureTable;

/// Their declarations and handlers; each archive's command is offered once both are there.
void register_orders(ProgramRegistry& registry);
/// The procedures of the orders' own windows.
void add_orders_procedures(ProcedureTable& procedures);
