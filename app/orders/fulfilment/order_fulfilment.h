// "Evasione" of a customer's order: a new fiscal document or stock movement, as the order is fulfilled, and beside it
// the window "Evasione dell'ordine" over the open rows of the customer's confirmed orders, which a double click
// brings into the document or movement.
#pragma once

class ProcedureTable;

/// Installs "Evasione" in the window of the orders from customers, and the closing of the window beside a movement
/// that is begun or shown again.
void register_order_fulfilment();
void add_order_fulfilment_procedures(ProcedureTable& procedures);
