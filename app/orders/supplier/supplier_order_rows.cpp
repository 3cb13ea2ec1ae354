// The rows page of the window of the orders to suppliers: a typed article fills its row, and a quantity, price or
// discount typed keeps the row's amounts and the order's totals in step.
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "resources/archives/lookups.h"

namespace {

int store_index(const SupplierOrderWindowState& state, int page_row) {
    return state.archive->window.current_page * supplier_order_page_rows + page_row;
}

void row_entered(SupplierOrderWindowState& state, int field) {
    const int page_row = (field - 1) / supplier_order_row_fields;
    if (page_row == state.current_row)
        return;
    state.current_row = page_row;
    refresh_supplier_order_row_detail(state, store_index(state, page_row));
}

/// The supplier's block of the article: the one the article names as active, the first for any other value.
const ArticleSupplier& active_supplier(const DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0];
}

ErrorCode article_typed(SupplierOrderWindowState& state, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    if (entry.is_blank()) {
        clear_order_row_entry(entry);
        return ok;
    }
    DBMGRecord article;
    Text<16> code = entry.shown.raca;
    if (!find_dbmg_by_any_code(code, article))
        return msg::code_not_found;
    const DBAQRecord head = shown_order_head(state);
    const Warehouse warehouse =
        head.entry_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.entry_warehouse.view());
    const RecordId id = db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, code));
    if (id <= 0)
        return msg::code_not_found;
    const ArticleSupplier& supplier = active_supplier(article);
    clear_order_row_entry(entry);
    entry.shown.raca = article.code;
    entry.shown.rade = article.description;
    entry.shown.raum = article.unit;
    entry.shown.rapu = supplier.price;
    entry.shown.rasc = supplier.discount;
    entry.shown.radp = head.expected_delivery;
    entry.description = article.description;
    entry.counter_account = article.sales_account;
    entry.vat_code = state.supplier_vat_code.value_or(article.vat_code);
    entry.vat_rate = entry.vat_code.is_blank() ? Percent{} : get_vat_rate(entry.vat_code);
    entry.increase = article.surcharge;
    entry.flags =
        entry.vat_code.is_blank() ? OrderEntryFlags::InUse : OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
    take_order_article_figures(state, entry, article, id);
    (void)recompute_supplier_order_row_entry(state, entry);
    show_order_row(state, row);
    return ok;
}

ErrorCode figures_typed(SupplierOrderWindowState& state, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    const CompanyRules rules = company_rules();
    entry.ordered = entry.shown.raqt;
    Quantity rest = entry.shown.raqt;
    subtract_quantity(rules, entry.shown.raqe, rest);
    subtract_quantity(rules, entry.not_deliverable, rest);
    entry.shown.raqv = rest.is_negative() ? Quantity{} : rest;
    TRY(recompute_supplier_order_row_entry(state, entry));
    entry.fiscal_quantity = entry.shown.raqt;
    entry.fiscal_unit_price = entry.net_unit_price;
    show_order_row(state, row);
    return ok;
}

ErrorCode rows_proc(SupplierOrderWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    switch (call.n) {
        case field_event::entered: row_entered(state, call.selection[0]); return ok;
        case field_event::reformatted:
        case field_event::leaving:
        case field_event::selection: return ok;
        default: break;
    }
    SupplierOrderRowsForm* form = call.form<SupplierOrderRowsForm>();
    const int page_row = (call.n - 1) / supplier_order_row_fields;
    if (call.n < 0 || !form || page_row >= supplier_order_page_rows)
        return ok;
    const int row = store_index(state, page_row);
    if (!ensure_order_rows(state, row + 1))
        return ok;
    // What was typed goes into the row's entry, which the rest works on and gives back to the page.
    order_row_entry(*state.archive, row).shown = form->rows[page_row];
    ErrorCode answer = ok;
    switch (call.code) {
        case "RACA"_cc: answer = article_typed(state, row); break;
        case "RAQT"_cc:
        case "RAPU"_cc:
        case "RASC"_cc: answer = figures_typed(state, row); break;
        default: break;
    }
    state.current_row = page_row;
    refresh_supplier_order_row_detail(state, row);
    (void)refresh_supplier_order_totals(state);
    return answer;
}

} // namespace

FieldProc supplier_order_rows_field_proc(SupplierOrderWindowState& state) {
    SupplierOrderWindowState* shared = &state;
    return [shared](FieldCall& call) { return rows_proc(*shared, call); };
}
