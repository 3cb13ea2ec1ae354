// The amounts of the rows of an order to a supplier and the order's totals, as the detail page shows them below the
// current row: received and still to receive, the taxable, the VAT and the total. The figures themselves come from the
// rules of order totals.
#include "app/archives/form_values.h"
#include "app/orders/order_vat_summary.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/shell/session_area.h"
#include "records/rules/amounts.h"

#include <vector>

namespace {

void show_totals(FormView& detail, const OrderFigures& figures) {
    show(detail, "FAQD"_cc, figures.fulfilment.to_deliver);
    show(detail, "FAVD"_cc, figures.fulfilment.to_deliver_value);
    show(detail, "FAQE"_cc, figures.fulfilment.delivered);
    show(detail, "FAVE"_cc, figures.fulfilment.delivered_value);
    show(detail, "FATV"_cc, figures.vat);
    show(detail, "FATI"_cc, figures.taxable);
    show(detail, "AQTO"_cc, figures.total);
}

} // namespace

ErrorCode recompute_supplier_order_row_entry(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry) {
    return compute_order_row_amounts<SupplierOrderSide>(company_rules(), entry, state.global_discount.view());
}

void recompute_supplier_order_row_entries(SupplierOrderWindowState& state) {
    if (!state.archive)
        return;
    const CompanyRules rules = company_rules();
    const int count = order_row_count(*state.archive);
    for (int row = 0; row < count; ++row) {
        SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
        // A row whose amounts no longer fit keeps those it had; the save refuses it.
        if (entry.in_use() && entry.has_vat_code())
            (void)compute_order_row_amounts<SupplierOrderSide>(rules, entry, state.global_discount.view());
    }
}

ErrorOr<OrderFigures> compute_supplier_order_figures(const SupplierOrderWindowState& state) {
    const CompanyRules rules = company_rules();
    const DBAQRecord head = shown_order_head(state);
    std::vector<OrderTotalsRow> rows;
    if (state.archive) {
        const int count = order_row_count(*state.archive);
        rows.reserve(static_cast<std::size_t>(count));
        for (int row = 0; row < count; ++row)
            rows.push_back(order_totals_row(order_row_entry(*state.archive, row)));
    }
    return compute_order_vat_summary(rules, order_vat_summary_settings(), rows, head.global_discount,
                                     order_charges(rules, head));
}

ErrorCode refresh_supplier_order_totals(SupplierOrderWindowState& state) {
    FormView* detail = order_detail_form(state);
    const ErrorOr<OrderFigures> figures = compute_supplier_order_figures(state);
    if (figures.failed()) {
        // Figures that cannot be computed show as none; the save says why and refuses the order.
        if (detail)
            show_totals(*detail, OrderFigures{});
        return figures.error();
    }
    if (detail)
        show_totals(*detail, figures.value());
    return ok;
}

void sum_supplier_order_charges(SupplierOrderWindowState& state) {
    const AmountPair total = order_charges(company_rules(), shown_order_head(state));
    if (FormView* head = order_head_form(state))
        show(*head, "AQTS"_cc, total);
    if (FormView* detail = order_detail_form(state))
        show(*detail, "AQTS"_cc, total);
}

void set_supplier_order_global_discount(SupplierOrderWindowState& state, const DiscountText& discount) {
    state.global_discount = discount;
}

SupplierOrderRowEntry entry_of_stored_row(const CompanyRules& rules, const DBRARow& row,
                                          const DiscountText& global_discount) {
    return entry_of_stored_order_row<SupplierOrderSide>(rules, row, global_discount);
}
