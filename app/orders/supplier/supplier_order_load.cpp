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
#include "records/rules/codes.h"
#include "records/rules/order_copies.h"
#include "records/rules/percentages.h"
#include "records/rules/stock.h"
#include "records/warehouse/dbcs.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <vector>

namespace {

/// The stored row into its entry, before its article is read.
void load_entry(const CompanyRules& rules, SupplierOrderRowEntry& entry, const DBRARow& row) {
    clear_order_row_entry(entry);
    entry.shown.raca = row.article;
    entry.shown.rade = row.description;
    entry.shown.raum = row.unit;
    entry.shown.raqt = row.quantity;
    entry.shown.rapu = row.unit_price;
    entry.shown.rasc = row.discount;
    entry.shown.radp = row.expected_delivery;
    entry.shown.raqe = row.delivered;
    entry.shown.raqv = still_to_receive(rules, row);
    entry.description = row.description;
    entry.counter_account = row.counter_account;
    entry.reference = row.reference;
    entry.vat_code = row.vat_code;
    entry.agreement = row.agreement;
    entry.vat_rate = row.vat_rate;
    entry.increase = row.increase;
    entry.ordered = row.quantity;
    entry.delivered = row.delivered;
    entry.not_deliverable = row.not_deliverable;
    entry.delivered_elsewhere = row.delivered_elsewhere;
    entry.row_flags = static_cast<std::int32_t>(to_underlying(row.flags.get())) & window_row_flags;
    entry.fiscal_quantity = row.fiscal_quantity;
    entry.net_unit_price = row.net_unit_price;
    entry.fiscal_unit_price = row.fiscal_unit_price;
    entry.article_id = row.article_number;
    entry.loaded_article_id = row.article_number;
    entry.loaded_quantity = row.quantity;
    entry.loaded_row = row.head.number;
    // The article's quantity on order holds only the rows that the database counted in it.
    entry.loaded_counted = has(row.flags.get(), OrderRowFlags::Counted);
    entry.flags =
        row.vat_code.is_blank() ? OrderEntryFlags::InUse : OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
}

/// A copy is a new order: unconfirmed, nothing received, counted nowhere.
void start_copied_row(SupplierOrderRowEntry& entry) {
    entry.delivered = Quantity{};
    entry.not_deliverable = Quantity{};
    entry.delivered_elsewhere = Quantity{};
    entry.shown.raqe = Quantity{};
    entry.shown.raqv = entry.shown.raqt;
    entry.loaded_article_id = 0;
    entry.loaded_quantity = Quantity{};
    entry.loaded_row = 0;
    entry.loaded_counted = false;
}

/// A stored row as the entry gives it: the figures of the rules, what the pages keep and what no page shows.
ErrorOr<DBRARow> stored_row_of(const CompanyRules& rules, const SupplierOrderRowEntry& entry, const DBAQRecord& head,
                               int number) {
    DBRARow row{};
    row.head.master = head.head.number;
    row.head.number = static_cast<std::int16_t>(number);
    row.article = entry.shown.raca;
    row.description = entry.description;
    row.unit = entry.shown.raum;
    row.quantity = entry.shown.raqt;
    row.unit_price = entry.shown.rapu;
    row.discount = entry.shown.rasc;
    row.reference = entry.reference;
    row.vat_code = entry.vat_code;
    row.counter_account = entry.counter_account;
    row.agreement = entry.agreement;
    row.increase = entry.increase;
    row.not_deliverable = entry.not_deliverable;
    row.delivered_elsewhere = entry.delivered_elsewhere;
    row.fiscal_quantity = entry.shown.raqt;
    row.net_unit_price = entry.net_unit_price;
    row.fiscal_unit_price = entry.net_unit_price;
    row.expected_delivery = entry.shown.radp;
    row.delivered = entry.shown.raqe;
    row.vat_rate = entry.vat_rate;
    row.unit_price_with_vat =
        calc_percent_of_amount_pair(rules, entry.net_unit_price, entry.vat_rate, PercentOptions::AddBase);
    row.article_number = entry.article_id;
    row.flags = static_cast<OrderRowFlags>(entry.row_flags.get() & window_row_flags);
    row.total = TRY_VALUE(order_row_total(rules, entry.net_unit_price, entry.shown.raqt));
    return row;
}

/// An edit gives back every head field that the head page does not show.
void keep_unshown_head_fields(SupplierOrderWindowState& state, DBAQRecord& head) {
    DialogObject* dialog = open_record_window(*state.archive).dialog;
    if (dialog && state.loaded_head.head.number.get() == head.head.number.get())
        keep_unshown_fields(*dialog, state.loaded_head, head);
}

} // namespace

std::int32_t supplier_discount_class(const DBCFRecord& supplier) {
    DBCSRecord discount_class;
    RecordId id = db::value_or_reported(db::find(discount_class, DiscountClassKey::by_party, supplier.code));
    if (id == 0 && get_dbcs_by_code(supplier.group, discount_class).succeeded())
        id = discount_class.head.number.get();
    return id > 0 ? static_cast<std::int32_t>(id) : -1;
}

void take_order_article_figures(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry,
                                const DBMGRecord& article, RecordId id) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock& block = article.stock[working_year()].latest;
    const DBAQRecord head = shown_order_head(state);
    const std::optional<int> title =
        head.entry_deposit.is_blank() ? std::nullopt : decode_two_char_number(head.entry_deposit);
    entry.stock = title && *title >= 0 && *title < deposit_title_count ? block.in_deposit[*title]
                                                                       : compute_stock_quantity(rules, block);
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
    state.loaded_head = head;
    state.loaded_state = head.state.get();
    state.confirmed = has(state.loaded_state, OrderStateFlags::Confirmed);
    state.delivered = has(state.loaded_state, OrderStateFlags::Fulfilled);
    state.transport_by = head.transport_by.get();

    state.type.reset();
    if (TBTDRecord type; db::value_or_reported(db::find(type, DocumentTypeKey::by_code, head.document_type)) > 0)
        state.type = type;
    state.discount_class = -1;
    state.applied_discount_class = -1;
    state.supplier_vat_code.reset();
    if (DBCFRecord supplier;
        !head.supplier.is_blank() && db::value_or_reported(db::find(supplier, PartyKey::by_code, head.supplier)) > 0) {
        state.discount_class = supplier_discount_class(supplier);
        state.applied_discount_class = state.discount_class;
        remember_supplier_vat_code(state, supplier);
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
        load_entry(rules, entry, rows[static_cast<std::size_t>(n)]);
        if (duplicate)
            start_copied_row(entry);
        (void)recompute_supplier_order_row_entry(state, entry);
        DBMGRecord article;
        if (entry.is_article()) {
            const RecordId id =
                db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, entry.shown.raca));
            if (id > 0) {
                take_order_article_figures(state, entry, article, id);
                if (!duplicate)
                    entry.loaded_article_id = static_cast<std::int32_t>(id);
            }
        }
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
    keep_unshown_head_fields(state, head);
    OrderStateFlags flags = state.is_new() ? OrderStateFlags::None : state.loaded_state;
    if (state.confirmed)
        flags = flags | OrderStateFlags::Confirmed;
    if (state.delivered)
        flags = flags | OrderStateFlags::Fulfilled;
    head.state = flags;
    if (state.type)
        head.document_type = state.type->code;
    head.transport_by = state.transport_by;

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
        ErrorOr<DBRARow> row = stored_row_of(rules, entry, head, static_cast<int>(rows.size()) + 1);
        if (row.failed()) {
            (void)show_message_by_code(row.error());
            return ER_CANCELLED;
        }
        entry.fiscal_quantity = entry.shown.raqt;
        entry.fiscal_unit_price = entry.net_unit_price;
        rows.push_back(row.value());
        // The database points the loads that name a row at its new number.
        at_load.numbers.push_back(entry.loaded_row.get());
    }
    set_window_rows(archive, rows);
    archive.window.request_extra = db::order_rows_at_load(at_load).extra;
    return ok;
}
