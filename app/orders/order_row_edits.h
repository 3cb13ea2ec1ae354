// What the rows pages of both kinds of order do alike as a row is typed: what a field of a row may be changed to, a
// row's quantity to deliver as its figures now stand, and more of its article on a row.
#pragma once

#include "app/orders/order_entries.h"
#include "app/orders/order_window_state.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "records/rules/amounts.h"
#include "records/rules/company_rules.h"
#include "records/rules/order_rows.h"

/// Whether the workstation types into the rows without the refusals of received rows.
bool workstation_edits_rows_freely();

/// What may be typed into the field in `column` of a row (the one at `position` among the order's rows): the
/// workstation's choice, the order's state as loaded and the row's code and quantities.
template <class Side, class Head>
RowFieldAccess order_row_field_access(const OrderWindowState<Head>& state, const typename Side::Entry& entry,
                                      int column, int position) {
    constexpr auto page = Side::page;
    return {
        .code_or_quantity = column == 0 || column == 3,
        .code_field = column == 0,
        .row_has_code = !entry.is_blank(),
        .quantity_differs = DNCompare(entry.shown.*page.to_deliver, entry.shown.*page.quantity) != 0,
        .order_received = has(state.loaded_state, OrderStateFlags::PartlyFulfilled) ||
                          has(state.loaded_state, OrderStateFlags::Fulfilled),
        .position = position,
        .loaded_rows = state.loaded_rows,
        .refusals_off = workstation_edits_rows_freely(),
    };
}

/// What the row still has to deliver as its figures now stand: ordered less delivered less not deliverable.
template <class Side>
void update_quantity_to_deliver(const CompanyRules& rules, typename Side::Entry& entry) {
    constexpr auto page = Side::page;
    entry.shown.*page.to_deliver =
        quantity_to_receive(rules, entry.shown.*page.quantity, entry.shown.*page.delivered, entry.not_deliverable);
}

/// `more` of the article on the row: its ordered quantity, and what it still has to deliver.
template <class Side>
void add_to_ordered_quantity(const CompanyRules& rules, typename Side::Entry& entry, const Quantity& more) {
    constexpr auto page = Side::page;
    Quantity ordered = entry.shown.*page.quantity;
    add_quantity(rules, more, ordered);
    entry.shown.*page.quantity = ordered;
    entry.ordered = ordered;
    entry.fiscal_quantity = ordered;
    update_quantity_to_deliver<Side>(rules, entry);
}
