#include "app/orders/customer/customer_order_state.h"

#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/orders/order_row_amounts.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/rules/order_rows.h"

#include <algorithm>

bool CustomerOrderWindowState::is_new() const { return archive == nullptr || archive->window.record_id == 0; }

CustomerOrderWindowState& customer_order_state(ArchiveDesc& archive) {
    CustomerOrderWindowState& state = window_state<CustomerOrderWindowState>(archive);
    state.archive = &archive;
    return state;
}

ArchiveDesc* open_customer_order_archive() { return find_archive_desc(DBORRecord::archive_code); }

CustomerOrderRowEntry& order_row_entry(CustomerOrderWindowState& state, int row) {
    return state.entries.at(static_cast<std::size_t>(std::clamp(row, 0, customer_order_rows - 1)));
}

int current_order_row(const CustomerOrderWindowState& state) {
    return std::clamp(state.current_row, 0, customer_order_rows - 1);
}

FormView* order_head_form(const CustomerOrderWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM01"_cc) : nullptr;
}
FormView* order_rows_form(const CustomerOrderWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM02"_cc) : nullptr;
}
FormView* order_detail_form(const CustomerOrderWindowState& state) {
    return state.archive ? RecordWindowPages{state.archive}.page("FM03"_cc) : nullptr;
}

ErrorCode compute_customer_order_entry_amounts(const CompanyRules& rules, CustomerOrderRowEntry& entry,
                                               std::string_view global_discount) {
    const DocumentRowInput input{.article = entry.shown.roca,
                                 .unit = entry.shown.roum,
                                 .quantity = entry.shown.roqt,
                                 .price = entry.shown.ropu,
                                 .discount = entry.shown.rosc,
                                 .markup = entry.increase,
                                 .vat_code = entry.vat_code,
                                 .vat_rate = entry.vat_rate};
    return compute_order_entry_amounts(rules, input, global_discount, entry);
}

DBORRecord shown_order_head(const CustomerOrderWindowState& state) {
    const DBORRecord* stored = state.archive ? state.archive->record_as<DBORRecord>() : nullptr;
    DBORRecord head = stored ? *stored : DBORRecord{};
    DialogObject* dialog = state.archive ? RecordWindowPages{state.archive}.dialog() : nullptr;
    if (!dialog)
        return head;
    take_shown_fields(*dialog, head);
    return head;
}

void clear_customer_order_row_entry(CustomerOrderRowEntry& entry) { entry = CustomerOrderRowEntry{}; }

void load_customer_order_entry(const CompanyRules& rules, CustomerOrderRowEntry& entry, const DBRORow& row) {
    clear_customer_order_row_entry(entry);
    entry.shown.roca = row.article;
    entry.shown.rode = row.description;
    entry.shown.roum = row.unit;
    entry.shown.roqt = row.quantity;
    entry.shown.ropu = row.unit_price;
    entry.shown.rosc = row.discount;
    entry.shown.rodp = row.expected_delivery;
    entry.shown.roqe = row.delivered;
    entry.shown.roqv = quantity_to_receive(rules, row.quantity, row.delivered, row.not_deliverable);
    entry.description = row.description;
    entry.agent = row.agent;
    entry.counter_account = row.counter_account;
    entry.category = row.category;
    entry.product_type = row.product_type;
    entry.reference = row.reference;
    entry.vat_code = row.vat_code;
    entry.agreement = row.agreement;
    entry.vat_rate = row.vat_rate;
    entry.increase = row.increase;
    entry.fixed_commission = row.fixed_commission;
    entry.variable_commission = row.variable_commission;
    entry.ordered = row.quantity;
    entry.delivered = row.delivered;
    entry.not_deliverable = row.not_deliverable;
    entry.delivered_elsewhere = row.delivered_elsewhere;
    entry.fiscal_quantity = row.fiscal_quantity;
    entry.net_unit_price = row.net_unit_price;
    entry.fiscal_unit_price = row.fiscal_unit_price;
    entry.purchase_price = row.purchase_price;
    entry.sale_price = row.sale_price;
    entry.reference_cost = row.reference_cost;
    entry.row_flags = static_cast<std::int32_t>(to_underlying(row.flags.get())) & window_row_flags;
    entry.article_id = row.article_number;
    entry.loaded_article_id = row.article_number;
    entry.loaded_quantity = row.quantity;
    entry.loaded_not_deliverable = row.not_deliverable;
    entry.loaded_row = row.head.number;
    // The article's committed quantity holds only the rows that the database counted in it.
    entry.loaded_counted = has(row.flags.get(), OrderRowFlags::Counted);
    entry.flags =
        row.vat_code.is_blank() ? OrderEntryFlags::InUse : OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
}

void clear_order_form_row(CustomerOrderRowsRow& row) { row = CustomerOrderRowsRow{}; }

void show_order_row(CustomerOrderWindowState& state, int row) {
    FormView* rows = order_rows_form(state);
    if (!rows || row < 0 || row >= customer_order_rows)
        return;
    if (CustomerOrderRowsForm* form = rows->form<CustomerOrderRowsForm>()) {
        form->rows[static_cast<std::size_t>(row)] = order_row_entry(state, row).shown;
        for (int field = 1; field <= customer_order_row_fields; ++field)
            (void)rows->update_field(row * customer_order_row_fields + field);
    }
}

void take_order_row_from_page(CustomerOrderWindowState& state, int row) {
    FormView* rows = order_rows_form(state);
    if (!rows || row < 0 || row >= customer_order_rows)
        return;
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
    return std::ranges::any_of(state.entries, [](const CustomerOrderRowEntry& entry) { return !entry.is_blank(); });
}
