// The print windows of the physical inventory and of the final stock, and the window of the counted quantities.
#pragma once

class ProcedureTable;

void register_inventory_windows();
void add_inventory_procedures(ProcedureTable& procedures);
