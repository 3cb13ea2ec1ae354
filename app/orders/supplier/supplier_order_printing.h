// The prints of the window of the orders to suppliers, installed on its buttons: "Stampa", which numbers an order
// not yet confirmed on the user's word after the print, and "D.OL", the supplier's availability of its articles.
#pragma once

#include "app/shell/archive_desc.h"

/// "Stampa": the order shown, saved first when changed, printed in its type's copies.
void print_supplier_order_with_number(ArchiveDesc& orders);

void register_supplier_order_printing();
