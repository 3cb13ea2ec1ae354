// The detail page of the window of the orders to suppliers: the current row in full, with its article's stock and
// what is on order, above the order's totals.
#include "app/archives/form_values.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/shell/session_area.h"
#include "records/rules/amounts.h"

namespace {

ErrorCode detail_proc(SupplierOrderWindowState& state, FieldCall& call) {
    if (!state.archive || call.n <= 0)
        return ok;
    const int row = current_store_row(state);
    if (!ensure_order_rows(state, row + 1))
        return ok;
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    switch (call.code) {
        case "RARI"_cc: entry.reference = shown<Text<30>>(call.view, call.code); break;
        case "RADE"_cc: entry.description = shown<Text<40>>(call.view, call.code); break;
        default: break;
    }
    return ok;
}

} // namespace

void refresh_supplier_order_row_detail(SupplierOrderWindowState& state, int row) {
    if (!state.archive || row < 0 || row >= order_row_count(*state.archive))
        return;
    FormView* detail = order_detail_form(state);
    if (!detail)
        return;
    const SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    show(*detail, "RAAF"_cc, entry.supplier_code);
    show(*detail, "RADE"_cc, entry.description);
    show(*detail, "FAPT"_cc, entry.gross);
    show(*detail, "FASC"_cc, entry.discount);
    show(*detail, "FAPN"_cc, entry.net);
    show(*detail, "RARI"_cc, entry.reference);
    show(*detail, "RAGS"_cc, entry.agreement);
    show(*detail, "RAMA"_cc, entry.increase);
    show(*detail, "RACI"_cc, entry.vat_code);
    show(*detail, "RAQN"_cc, entry.not_deliverable);
    show(*detail, "FAGI"_cc, entry.stock);
    show(*detail, "FAOC"_cc, entry.on_customer_orders);
    show(*detail, "FAOF"_cc, entry.on_supplier_orders);
    show(*detail, "RIGA"_cc, Int16(static_cast<std::int16_t>(row + 1)));
}

FieldProc supplier_order_detail_field_proc(SupplierOrderWindowState& state) {
    SupplierOrderWindowState* shared = &state;
    return [shared](FieldCall& call) { return detail_proc(*shared, call); };
}
