/*
 * Passes each call of the customer order window on to the matching std::function in the one
 * CustomerOrderParts record that the program registry holds. The record is filled at registration
 * and read again on each call. A part left empty is no error: its call does nothing, or returns ok
 * or an empty value.
 */
#include "app/orders/customer/customer_order_hooks.h"

#include "framework/runtime/program_registry.h"

CustomerOrderParts& customer_order_parts_to_fill() {
    return program_registry().to_fill<CustomerOrderParts>("a part of the customer order window");
}

const CustomerOrderParts& customer_order_parts() { return program_registry().part<CustomerOrderParts>(); }

void show_order_row_detail(CustomerOrderWindowState& state, const CustomerOrderRowEntry& entry) {
    // Calling an empty std::function throws std::bad_function_call, so the part is tested first;
    // the reference avoids copying it.
    if (const auto& show = customer_order_parts().show_row_detail)
        show(state, entry);
}

void compute_order_row_availability(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry) {
    if (const auto& compute = customer_order_parts().row_availability)
        compute(state, entry);
}

void compute_order_row_commission(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry,
                                  const DBMGRecord* article) {
    // `article` is passed on untested, so the installed part has to cope with a null pointer.
    if (const auto& compute = customer_order_parts().row_commission)
        compute(state, entry, article);
}

ErrorCode refresh_order_totals(CustomerOrderWindowState& state) {
    const auto& refresh = customer_order_parts().refresh_totals;
    // ok means either that the refresh succeeded or that no part is installed; the caller cannot
    // tell which.
    return refresh ? refresh(state) : ok;
}

ErrorCode compute_order_instalments(CustomerOrderWindowState& state, const Text<8>& payment_term) {
    const auto& compute = customer_order_parts().instalments;
    return compute ? compute(state, payment_term) : ok;
}

ErrorOr<OrderFigures> compute_customer_order_figures(const CustomerOrderWindowState& state) {
    const auto& compute = customer_order_parts().figures;
    if (!compute)
        return OrderFigures{};
    return compute(state);
}

CustomerOrderRowEntry entry_of_stored_row(const CompanyRules& rules, const DBRORow& row,
                                          const DiscountText& global_discount) {
    const auto& build = customer_order_parts().stored_row_entry;
    if (build)
        return build(rules, row, global_discount);
    CustomerOrderRowEntry entry;
    // Without a builder the caller gets a cleared entry, with nothing taken from `row`.
    clear_customer_order_row_entry(entry);
    return entry;
}

void open_order_description_window(CustomerOrderWindowState& state) {
    if (const auto& open = customer_order_parts().open_description)
        open(state);
}

ErrorCode insert_order_description_lines(CustomerOrderWindowState& state) {
    const auto& insert = customer_order_parts().insert_description_lines;
    return insert ? insert(state) : ok;
}

ErrorCode expand_order_row_kit(CustomerOrderWindowState& state) {
    const auto& expand = customer_order_parts().expand_kit;
    // ok does not prove an expansion: the installed part also returns it when the current row's
    // code is no kit.
    return expand ? expand(state) : ok;
}

// `row` is where the search starts, not the target: given 4, with row 5 in use and 6 blank, the
// installed part writes to 6.
ErrorCode append_order_description_row(CustomerOrderWindowState& state, int row, std::string_view text) {
    const auto& append = customer_order_parts().append_description_row;
    return append ? append(state, row, text) : ok;
}
