// The window "Aggiornamento Inventario": the counted quantities of a physical inventory, 55 articles a page, typed by
// hand or exchanged with a handheld terminal, and written into the articles on "Accetta".
#pragma once

#include "app/warehouse/inventory/inventory_list.h"

#include <memory>

class ProcedureTable;

/// Opens the window on the list, or brings it forward with this list in place of the one it showed.
void open_inventory_update(std::shared_ptr<InventoryList> list);

void add_inventory_update_procedures(ProcedureTable& procedures);
