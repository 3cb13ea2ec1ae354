// The amounts of the rows of an order from a customer and the order's totals, as the row detail page shows them below
// the current row: delivered and still to deliver, the taxable, the VAT, the reference cost and margin, the total, the
// advances and what is left to pay; the instalments of its payment term; each row's stock figures with the order as
// edited; the packages and weight of the head. The figures themselves come from the rules of order totals.
#include "resources/orders/customer_order_totals.h"

#include "app/archives/form_values.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/orders/order_vat_summary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/rules/order_prices.h"
#include "records/rules/order_rows.h"
#include "records/rules/percentages.h"

#include <vector>

namespace {

AccountCurrency shown_currency() { return session().status.reference_currency.get(); }

/// The charges that the summary puts on a line: ORTS as the head page shows it (at a load it holds the stamp duty
/// too), else the four charges of the record.
AmountPair charges_of(const CustomerOrderWindowState& state, const CompanyRules& rules, const DBORRecord& head) {
    if (const FormView* page = order_head_form(state))
        return shown<AmountPair>(*page, "ORTS"_cc);
    return order_charges(rules, head);
}

ErrorOr<OrderFigures> order_figures(const CustomerOrderWindowState& state) {
    const CompanyRules rules = company_rules();
    const DBORRecord head = shown_order_head(state);
    std::vector<OrderTotalsRow> rows;
    rows.reserve(state.entries.size());
    for (const CustomerOrderRowEntry& entry : state.entries)
        rows.push_back(order_totals_row(entry));
    return compute_order_vat_summary(rules, order_vat_summary_settings(), rows, head.global_discount,
                                     charges_of(state, rules, head), DeliveredValue::AtNetPrices);
}

/// ORT1 and ORT2 of the head: each advance invoice's taxable and VAT.
AmountPair advances_of(const CompanyRules& rules, const DBORRecord& head) {
    AmountPair total = head.first_advance_taxable;
    add_amount_pair(rules, head.first_advance_vat, total);
    add_amount_pair(rules, head.second_advance_taxable, total);
    add_amount_pair(rules, head.second_advance_vat, total);
    return total;
}

/// The totals page; figures that could not be computed (`figures` none) show as zeros, and so does what is to pay.
void show_totals(CustomerOrderWindowState& state, FormView& detail, const OrderFigures* computed) {
    const OrderFigures figures = computed ? *computed : OrderFigures{};
    const CompanyRules rules = company_rules();
    const DBORRecord head = shown_order_head(state);
    const AccountCurrency currency = shown_currency();
    const AmountPair& cost = figures.summary.cost;
    show(detail, "MART"_cc, calc_margin_percent(half_of(cost, currency), half_of(figures.taxable, currency)));
    show(detail, "CRTO"_cc, cost);
    show(detail, "FOQD"_cc, figures.fulfilment.to_deliver);
    show(detail, "FOVD"_cc, figures.fulfilment.to_deliver_value);
    show(detail, "FOQE"_cc, figures.fulfilment.delivered);
    show(detail, "FOVE"_cc, figures.fulfilment.delivered_value);
    show(detail, "FOTV"_cc, figures.vat);
    show(detail, "FOTI"_cc, figures.taxable);
    show(detail, "ROTF"_cc, figures.total);
    show(detail, "ORSB"_cc, head.stamp_duty);
    const AmountPair advances = advances_of(rules, head);
    show(detail, "ORA1"_cc, advances);
    AmountPair to_pay = figures.total;
    if (computed) {
        subtract_amount_pair(rules, advances, to_pay);
        subtract_amount_pair(rules, shown<AmountPair>(detail, "ORCL"_cc), to_pay);
    }
    show(detail, "RODP"_cc, to_pay);
}

ErrorCode refresh_totals(CustomerOrderWindowState& state) {
    FormView* detail = order_detail_form(state);
    const ErrorOr<OrderFigures> figures = order_figures(state);
    if (figures.failed()) {
        // Figures that cannot be computed show as none; the save says why and refuses the order.
        if (detail)
            show_totals(state, *detail, nullptr);
        return figures.error();
    }
    if (detail)
        show_totals(state, *detail, &figures.value());
    return ok;
}

/// A payment term's discount becomes the order's global discount while the order has none typed.
void take_term_discount(CustomerOrderWindowState& state, const TBPGRecord& term) {
    FormView* head = order_head_form(state);
    if (!head || term.discount.is_blank() || !shown<DiscountText>(*head, "ORCS"_cc).is_blank())
        return;
    show(*head, "ORCS"_cc, term.discount);
    set_order_global_discount(state, term.discount);
    recompute_order_row_entries(state);
    // The rows' amounts changed under the discount: the totals that the instalments spread change with them.
    (void)refresh_totals(state);
}

ErrorCode build_instalments(CustomerOrderWindowState& state, const Text<8>& code) {
    if (code.is_blank()) {
        state.payment_term.reset();
        state.instalments = CustomerOrderInstalments{};
        return ok;
    }
    // The term is read again only when the order names another: each committed row rebuilds the instalments.
    if (!state.payment_term || state.payment_term->code != code)
        state.payment_term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, code);
    if (state.payment_term)
        take_term_discount(state, *state.payment_term);
    // A term that is not found builds the table as a term of nothing would.
    const TBPGRecord term = state.payment_term ? *state.payment_term : TBPGRecord{};
    const ErrorOr<OrderFigures> figures = order_figures(state);
    if (figures.failed())
        return figures.error();
    const CompanyRules rules = company_rules();
    const InstalmentTable table =
        build_due_date_table(rules, shown_order_head(state).date, figures.value().taxable, figures.value().vat, term);
    state.instalments = {.taxable = figures.value().taxable, .vat = figures.value().vat, .table = table};
    return ok;
}

std::vector<OnOrderRow> committed_rows(const CustomerOrderWindowState& state) {
    std::vector<OnOrderRow> rows;
    rows.reserve(state.entries.size());
    for (const CustomerOrderRowEntry& entry : state.entries)
        rows.push_back(on_order_row<CustomerOrderSide>(entry));
    return rows;
}

void row_availability(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry) {
    const CompanyRules rules = company_rules();
    const std::optional<Quantity> committed =
        on_order_after_order(rules, entry.on_customer_orders, committed_rows(state), entry.article_id.get());
    if (committed)
        entry.on_customer_orders_corrected = *committed;
    const RowAvailability figures =
        compute_row_availability(rules, entry.stock, entry.on_customer_orders_corrected, entry.on_supplier_orders);
    entry.stock_shown = figures.stock;
    entry.available = figures.available;
    entry.future_stock = figures.future;
}

} // namespace

void register_customer_order_pricing() {
    CustomerOrderParts& parts = customer_order_parts_to_fill();
    register_customer_order_commissions(parts);
    parts.row_availability = row_availability;
    parts.refresh_totals = refresh_totals;
    parts.instalments = build_instalments;
    parts.figures = order_figures;
    parts.stored_row_entry = entry_of_stored_order_row<CustomerOrderSide>;
}

void show_order_row_cost_and_margin(CustomerOrderWindowState& state, const CustomerOrderRowEntry& entry) {
    FormView* detail = order_detail_form(state);
    if (!detail)
        return;
    const CompanyRules rules = company_rules();
    const AmountPair cost = calc_pair_times_quantity(rules, entry.shown.roqt, entry.reference_cost);
    const AccountCurrency currency = shown_currency();
    show(*detail, "RORT"_cc, cost);
    show(*detail, "MARG"_cc, calc_margin_percent(half_of(cost, currency), half_of(entry.net, currency)));
}

void compute_order_packages_and_weight(CustomerOrderWindowState& state) {
    if ((session().status.computes_parcels_and_weight.get() & 1) == 0)
        return;
    FormView* head = order_head_form(state);
    if (!head)
        return;
    std::vector<PackagedRow> rows;
    for (const CustomerOrderRowEntry& entry : state.entries)
        if (entry.in_use())
            rows.push_back({.fiscal_quantity = entry.fiscal_quantity,
                            .packages_per_unit = entry.packages_per_unit.get(),
                            .unit_weight = entry.unit_weight});
    const PackagesAndWeight figures = order_packages_and_weight(company_rules(), rows);
    if (figures.packages)
        show(*head, "ORNC"_cc, Int16(*figures.packages));
    else
        (void)show_message_by_code(msg::order_packages_do_not_fit);
    if (figures.weight)
        show(*head, "ORPS"_cc, *figures.weight);
    else
        (void)show_message_by_code(msg::order_weight_does_not_fit);
}
