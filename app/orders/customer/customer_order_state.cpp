/*
 * Copies an order's rows between the page's form and the entries that the window keeps beside
 * them. Taking a row overwrites the shown part of its entry; showing or redrawing goes the other
 * way and overwrites what the page holds. Typed text must therefore be taken before its row is
 * shown again, or it is lost. With no rows form, these copies do nothing.
 */
#include "app/orders/customer/customer_order_state.h"

#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "framework/runtime/fields/record_descriptor.h"

#include <algorithm>

CustomerOrderWindowState& customer_order_state(ArchiveDesc& archive) {
    CustomerOrderWindowState& state = window_state<CustomerOrderWindowState>(archive);
    state.archive = &archive;
    return state;
}

ArchiveDesc* open_customer_order_archive() { return find_archive_desc(DBORRecord::archive_code); }

CustomerOrderRowEntry& order_row_entry(CustomerOrderWindowState& state, int row) {
    // A row out of range gives the nearest entry instead of failing: row 100 answers entry 99.
    return state.entries.at(static_cast<std::size_t>(std::clamp(row, 0, customer_order_rows - 1)));
}

int current_order_row(const CustomerOrderWindowState& state) {
    return std::clamp(state.current_row, 0, customer_order_rows - 1);
}

void clear_customer_order_row_entry(CustomerOrderRowEntry& entry) { entry = CustomerOrderRowEntry{}; }

void clear_order_form_row(CustomerOrderRowsRow& row) { row = CustomerOrderRowsRow{}; }

void show_order_row(CustomerOrderWindowState& state, int row) {
    FormView* rows = order_rows_form(state);
    if (!rows || row < 0 || row >= customer_order_rows)
        return;
    if (CustomerOrderRowsForm* form = rows->form<CustomerOrderRowsForm>()) {
        form->rows[static_cast<std::size_t>(row)] = order_row_entry(state, row).shown;
        // Field numbers start at 1, so row 2 redraws fields 19 to 27.
        for (int field = 1; field <= customer_order_row_fields; ++field)
            (void)rows->update_field(row * customer_order_row_fields + field);
    }
}

void take_order_row_from_page(CustomerOrderWindowState& state, int row) {
    FormView* rows = order_rows_form(state);
    if (!rows || row < 0 || row >= customer_order_rows)
        return;
    // Only the shown part changes; amounts and stock figures in the entry stay as last computed.
    if (const CustomerOrderRowsForm* form = rows->form<CustomerOrderRowsForm>())
        order_row_entry(state, row).shown = form->rows[static_cast<std::size_t>(row)];
}

void take_order_rows_from_page(CustomerOrderWindowState& state) {
    for (int row = 0; row < customer_order_rows; ++row)
        take_order_row_from_page(state, row);
}

void redraw_order_rows_page(CustomerOrderWindowState& state) {
    FormView* rows = order_rows_form(state);
    if (!rows)
        return;
    if (CustomerOrderRowsForm* form = rows->form<CustomerOrderRowsForm>())
        for (int row = 0; row < customer_order_rows; ++row)
            form->rows[static_cast<std::size_t>(row)] = order_row_entry(state, row).shown;
    rows->redraw_all();
}

bool order_has_rows(const CustomerOrderWindowState& state) {
    // Reads the entries, so a code typed but not yet taken from the page is missed; text rows
    // count too.
    return std::ranges::any_of(state.entries, [](const CustomerOrderRowEntry& entry) { return !entry.is_blank(); });
}
