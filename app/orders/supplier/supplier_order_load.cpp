// An order to a supplier between its stored records and the window: the head's state, type, supplier and charges,
// and each stored row's entry with its article's stock, when an order is read or copied; the head's flags and what no
// page shows, and the stored rows from the entries, before it is written.
#include "app/archives/articles.h"
#include "app/archives/form_values.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "database/posting/orders/supplier_orders.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/rules/amounts.h"
#include "records/rules/order_copies.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <vector>

void take_order_article_figures(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry,
                                const DBMGRecord& article, RecordId id) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock& block = article.stock[working_year()].latest;
    entry.stock = article_stock_in(rules, block, shown_order_head(state).entry_deposit);
    entry.supplier_code = article.alternative_code;
    entry.on_customer_orders = article.ordered_by_customers;
    entry.on_supplier_orders = article.ordered_from_suppliers;
    entry.minimum_quantity = article.minimum_reorder;
    entry.article_id = static_cast<std::int32_t>(id);
}

void load_supplier_order(SupplierOrderWindowState& state, bool duplicate, bool residual) {
    ArchiveDesc& archive = *state.archive;
    DBAQRecord& head = archive.record_of<DBAQRecord>();
    const CompanyRules rules = company_rules();
    std::vector<DBRARow> rows = window_rows<DBRARow>(archive);
    if (duplicate) {
        // A copy starts unconfirmed and with nothing received.
        head.state = OrderStateFlags::None;
        head.status = OrderStatus::None;
        rows = copied_order_rows(rules, rows, residual);
        set_window_rows(archive, rows);
    }
    take_loaded_order_head(state, head);

    state.type.reset();
    if (TBTDRecord type; db::value_or_reported(db::find(type, DocumentTypeKey::by_code, head.document_type)) > 0)
        state.type = type;
    state.discount_class = -1;
    state.applied_discount_class = -1;
    state.supplier_vat_code.reset();
    if (DBCFRecord supplier;
        !head.supplier.is_blank() && db::value_or_reported(db::find(supplier, PartyKey::by_code, head.supplier)) > 0) {
        state.discount_class = party_discount_class(supplier);
        state.applied_discount_class = state.discount_class;
        state.supplier_vat_code = party_vat_code(supplier);
    }
    set_supplier_order_global_discount(state, head.global_discount);

    if (FormView* page = order_head_form(state)) {
        show(*page, "AQMI"_cc, Text<2>(state.transport_by == TransportBy::Sender ? "X " : ""));
        show(*page, "AQDD"_cc, Text<2>(state.transport_by == TransportBy::Recipient ? "X " : ""));
    }
    sum_supplier_order_charges(state);

    const Warehouse warehouse = warehouse_of(head.entry_warehouse);
    const int count = static_cast<int>(rows.size());
    state.loaded_rows = duplicate ? 0 : count;
    if (!ensure_order_rows(state, count))
        return;
    const int store = order_row_count(archive);
    for (int n = 0; n < store; ++n) {
        SupplierOrderRowEntry& entry = order_row_entry(archive, n);
        if (n >= count) {
            // What an order shown before left in the store.
            clear_order_row_entry(entry);
            continue;
        }
        load_order_row<SupplierOrderSide>(state, rules, entry, rows[static_cast<std::size_t>(n)], warehouse, duplicate);
    }
    set_record_window_mark(state.archive, "CONF"_cc, state.confirmed);
    set_record_window_mark(state.archive, "EVTO"_cc, state.delivered);
    state.current_row = 0;
    refresh_supplier_order_row_detail(state, 0);
    (void)refresh_supplier_order_totals(state);
}

ErrorCode collect_supplier_order(SupplierOrderWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    // A check on leaving a form comes before the window keeps the page's rows: the rows are taken as typed.
    if (DialogObject* dialog = open_record_window(archive).dialog)
        store_rows_page(archive, *dialog);
    DBAQRecord& head = archive.record_of<DBAQRecord>();
    store_order_head_state(state, open_record_window(archive).dialog, head);

    // Figures that cannot be computed are not stored: more than eight VAT codes, an amount too large.
    if (const ErrorOr<OrderFigures> figures = compute_supplier_order_figures(state); figures.failed()) {
        (void)show_message_by_code(document_figures_message(figures.error()));
        return ER_CANCELLED;
    }

    const CompanyRules rules = company_rules();
    std::vector<DBRARow> rows;
    db::OrderRowsAtLoad at_load;
    const int store = order_row_count(archive);
    for (int n = 0; n < store; ++n) {
        SupplierOrderRowEntry& entry = order_row_entry(archive, n);
        if (!entry.in_use() || entry.is_blank())
            continue;
        TRY(append_stored_order_row<SupplierOrderSide>(rules, entry, head, rows, at_load));
    }
    set_window_rows(archive, rows);
    archive.window.request_extra = db::order_rows_at_load(at_load).extra;
    return ok;
}
