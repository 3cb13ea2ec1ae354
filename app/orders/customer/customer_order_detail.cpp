// The detail page of the current row of an order from a customer: its full description, agent and commissions,
// internal reference, framework agreement, reference cost, increase, quantity not to deliver, counter-account and
// VAT code, typed there; its amounts, costs and margin; and its article's stock, what customers have ordered with
// this order as it now stands, what is on order from suppliers and the stock to come.
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/orders/customer/customer_order_rows.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/errors.h"
#include "records/rules/account_codes.h"
#include "resources/orders/customer_order_rows.h"
#include "resources/orders/order_rows.h"

namespace {

/// The totals and the instalments after the row's amounts changed.
void row_amounts_changed(CustomerOrderWindowState& state, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    compute_order_row_commission(state, entry, nullptr);
    entry.fiscal_quantity = entry.shown.roqt;
    entry.fiscal_unit_price = entry.net_unit_price;
    refresh_order_row_detail(state, row);
    refresh_order_totals_and_instalments(state);
}

/// After the row's price basis changed: its amounts, then the rest. Amounts that do not fit give the row back as it
/// was.
ErrorCode row_repriced(CustomerOrderWindowState& state, int row, const CustomerOrderRowEntry& before) {
    if (const ErrorCode computed = recompute_order_row_entry(state, row); computed.failed()) {
        order_row_entry(state, row) = before;
        return computed;
    }
    row_amounts_changed(state, row);
    return ok;
}

/// The full description is the one stored; typed into an empty row it makes a text row.
void description_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    take_entry_description<CustomerOrderSide>(order_row_entry(state, row), shown<Text<40>>(call.view, call.code));
    show_order_row(state, row);
}

/// The agent's commissions where they go by the agent.
void agent_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    entry.agent = shown<Text<4>>(call.view, call.code);
    const CommissionMode mode = session().status.commission_mode.get();
    if (entry.agent.is_blank() || (mode != CommissionMode::PerAgent && mode != CommissionMode::PerAgentWithCategory))
        return;
    compute_order_row_commission(state, entry, nullptr);
    refresh_order_row_detail(state, row);
}

void reference_cost_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    entry.reference_cost = shown<AmountPair>(call.view, call.code);
    show_order_row_cost_and_margin(state, entry);
    (void)refresh_order_totals(state);
}

void not_deliverable_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    order_row_entry(state, row).not_deliverable = shown<Quantity>(call.view, call.code);
    show_order_row_quantity_to_deliver(state, row);
    (void)refresh_order_totals(state);
}

ErrorCode counter_account_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    const Text<10> code = shown<Text<10>>(call.view, call.code);
    TRY(check_subaccount_code(code));
    order_row_entry(state, row).counter_account = code;
    return ok;
}

/// A VAT code takes the row into the VAT summary at its rate; a blank one takes it out, in use all the same.
ErrorCode vat_code_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    const CustomerOrderRowEntry before = entry;
    const Text<4> code = shown<Text<4>>(call.view, call.code);
    take_entry_vat_code(entry, code, code.is_blank() ? Percent{} : get_vat_rate(code));
    return row_repriced(state, row, before);
}

/// ROGS: the agreement must hold for the customer on the order's day; its row for the article gives the price, the
/// discount and the reference cost. A blank agreement gives the row back the article's reference cost.
ErrorCode agreement_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    const Text<16> code = shown<Text<16>>(call.view, call.code);
    const DBORRecord head = shown_order_head(state);
    const AgreementCheck check = check_dbac_limits(code, head.date, head.customer, AgreementParty::Customer);
    // A warning lets the agreement be taken, and is the answer.
    if (check.answer.failed() && !is_warning(check.answer))
        return check.answer;
    state.agreement_class = check.commission_category;
    const ErrorCode answer = check.answer.failed() ? check.answer : ok;
    const CustomerOrderRowEntry before = entry;
    entry.agreement = code;
    if (code.is_blank()) {
        entry.reference_cost = AmountPair{};
        DBMGRecord article;
        if (!entry.is_blank() &&
            db::value_or_reported(db::find(article, Warehouse::Reference, ArticleKey::by_code, entry.shown.roca)) > 0)
            entry.reference_cost = get_article_reference_cost(article);
        show_order_row_detail(state, entry);
        return answer;
    }
    const AgreementRowFound found = find_agreement_row(code, entry.shown.roca);
    if (!found.agreement_found)
        return answer;
    if (!found.row) {
        entry = before;
        return msg::agreement_without_article;
    }
    if (!found.row->sale_price.first.is_zero() || !found.row->sale_price.second.is_zero())
        entry.shown.ropu = found.row->sale_price;
    if (!found.row->sale_discount.is_blank())
        entry.shown.rosc = DiscountText(found.row->sale_discount.view());
    entry.reference_cost = found.row->purchase_price;
    TRY(row_repriced(state, row, before));
    redraw_order_rows_page(state);
    return answer;
}

ErrorCode detail_field_typed(CustomerOrderWindowState& state, FieldCall& call) {
    const int row = current_order_row(state);
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    switch (call.code) {
        case "RODE"_cc: description_typed(state, call, row); return ok;
        case "ROAG"_cc: agent_typed(state, call, row); return ok;
        case "ROPC"_cc: entry.fixed_commission = shown<Percent>(call.view, call.code); return ok;
        case "ROPV"_cc: entry.variable_commission = shown<Percent>(call.view, call.code); return ok;
        case "RORI"_cc: entry.reference = shown<Text<30>>(call.view, call.code); return ok;
        case "ROPM"_cc: reference_cost_typed(state, call, row); return ok;
        case "ROMA"_cc: {
            const CustomerOrderRowEntry before = entry;
            entry.increase = shown<Percent>(call.view, call.code);
            return row_repriced(state, row, before);
        }
        case "ROQN"_cc: not_deliverable_typed(state, call, row); return ok;
        case "ROGS"_cc: return agreement_typed(state, call, row);
        case "ROCP"_cc: return counter_account_typed(state, call, row);
        case "ROCI"_cc: return vat_code_typed(state, call, row);
        case "ORCL"_cc:
        case "ORCO"_cc: (void)refresh_order_totals(state); return ok;
        default: return ok;
    }
}

ErrorCode handle_order_row_detail_field(CustomerOrderWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    switch (call.n) {
        case field_event::entered:
            if (is_customer_edition()) {
                (void)FMSetReadOnly(call.view, 0);
                if (const ErrorCode refusal = check_order_row_detail_editable(state, call.code); refusal.failed())
                    (void)FMSetReadOnly(call.view, static_cast<std::int16_t>(refusal.value()));
            }
            return ok;
        default: break;
    }
    // The whole-form update and the form check ask nothing of the detail.
    if (call.n <= 0)
        return ok;
    return detail_field_typed(state, call);
}

void show_detail(CustomerOrderWindowState& state, const CustomerOrderRowEntry& entry) {
    FormView* view = order_detail_form(state);
    if (!view)
        return;
    show(*view, "ROAL"_cc, entry.alternative_code);
    show(*view, "RODE"_cc, entry.description);
    show(*view, "ROAG"_cc, entry.agent);
    show(*view, "ROPC"_cc, entry.fixed_commission);
    show(*view, "ROPV"_cc, entry.variable_commission);
    show(*view, "ORD5"_cc, entry.gross);
    show(*view, "ROPM"_cc, entry.reference_cost);
    show(*view, "ROPA"_cc, entry.purchase_price);
    show_order_row_cost_and_margin(state, entry);
    show(*view, "ORD7"_cc, entry.net);
    show(*view, "ROQN"_cc, entry.not_deliverable);
    show(*view, "ORD8"_cc, entry.stock_shown);
    show(*view, "ORD9"_cc, entry.available);
    show(*view, "ORD0"_cc, entry.on_customer_orders_corrected);
    show(*view, "ORE1"_cc, entry.on_supplier_orders);
    show(*view, "ORE2"_cc, entry.future_stock);
    show(*view, "RORI"_cc, entry.reference);
    show(*view, "ROGS"_cc, entry.agreement);
    show(*view, "ROMA"_cc, entry.increase);
    show(*view, "ROCP"_cc, entry.counter_account);
    show(*view, "ROCI"_cc, entry.vat_code);
}

} // namespace

void register_customer_order_detail() {
    CustomerOrderParts& parts = customer_order_parts_to_fill();
    parts.detail_field_proc = [](CustomerOrderWindowState& state) -> FieldProc {
        CustomerOrderWindowState* shared = &state;
        return [shared](FieldCall& call) { return handle_order_row_detail_field(*shared, call); };
    };
    parts.show_row_detail = show_detail;
}

ErrorCode check_order_row_detail_editable(const CustomerOrderWindowState& state, FourCharCode field) {
    if (field == "ROGS"_cc && (has(state.loaded_state, OrderStateFlags::PartlyFulfilled) ||
                               has(state.loaded_state, OrderStateFlags::Fulfilled)))
        return msg::received_order_row_locked;
    return ok;
}
