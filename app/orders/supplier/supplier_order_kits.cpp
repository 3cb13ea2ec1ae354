// The descriptive rows and the kits of an order to a supplier: the description dialog of the current row and the
// kit dialog, whose answers change the rows.
#include "app/archives/sub_dialogs.h"
#include "app/orders/supplier/supplier_order_state.h"

void open_supplier_order_description_window(SupplierOrderWindowState& state) {
    if (state.archive)
        (void)open_sub_dialog(*state.archive, SubDialog::DescriptionRows);
}

ErrorCode insert_supplier_order_description_lines(SupplierOrderWindowState&) { return ok; }

ErrorCode expand_supplier_order_row_kit(SupplierOrderWindowState&) { return ok; }

void cancel_supplier_order_kit_row(SupplierOrderWindowState& state) {
    if (!state.archive)
        return;
    clear_order_row_entry(order_row_entry(*state.archive, current_store_row(state)));
    redraw_order_rows(state);
}
