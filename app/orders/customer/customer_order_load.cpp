// An order from a customer between its stored records and the window: the head's state, type, customer, charges,
// instalments and transport, and each stored row's entry with its article's stock, when an order is read or copied;
// the head's flags and what no page shows, the instalments and the stored rows from the entries, before it is
// written.
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_forms.h"
#include "app/archives/record_window.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/order_row_edits.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "database/posting/orders/order_rows_at_load.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/rules/amounts.h"
#include "records/rules/document_totals.h"
#include "records/rules/order_rows.h"
#include "resources/archives/rules.h"

#include <algorithm>
#include <vector>

namespace {

/// The agreement marks: the first bytes of the second carrier's text.
constexpr std::size_t agreement_marks = 4;

/// What a save from the window leaves of the stored rows that no page shows: the bytes that the documents made
/// from the order copy, kept from the row it had at load.
void keep_unshown_row_fields(const std::vector<DBRORow>& loaded, const CustomerOrderRowEntry& entry, DBRORow& row) {
    const int number = entry.loaded_row.get();
    if (number <= 0)
        return;
    const auto found =
        std::ranges::find_if(loaded, [number](const DBRORow& stored) { return stored.head.number.get() == number; });
    if (found == loaded.end())
        return;
    row.document_mark = found->document_mark;
    row.document_number = found->document_number;
    row.document_quantity = found->document_quantity;
}

/// The customer edition's marks of the rows' framework agreements, in the first bytes of the second carrier's text:
/// "SB" when a row names one, "#" when a later row names another, "!" when one of them does not hold for the order.
void write_agreement_marks(const CustomerOrderWindowState& state, DBORRecord& head) {
    for (std::size_t n = 0; n < agreement_marks; ++n)
        head.second_carrier[n] = ' ';
    std::optional<Text<16>> first;
    for (const CustomerOrderRowEntry& entry : state.entries) {
        if (entry.is_blank() || entry.agreement.is_blank())
            continue;
        if (first && entry.agreement == *first)
            continue;
        if (!first) {
            first = entry.agreement;
            head.second_carrier[0] = 'S';
            head.second_carrier[1] = 'B';
        } else {
            head.second_carrier[3] = '#';
        }
        const AgreementCheck check =
            check_dbac_limits(entry.agreement, head.date, head.customer, AgreementParty::Customer);
        if (check.answer == msg::agreement_of_another_party)
            head.second_carrier[2] = '!';
    }
}

InstalmentTable table_of(const std::array<OrderInstalment, customer_order_instalments>& stored) {
    InstalmentTable table{};
    for (std::size_t n = 0; n < table.size(); ++n) {
        table[n].due = stored[n].due;
        table[n].amount = stored[n].amount;
    }
    return table;
}

void store_table(const InstalmentTable& table, std::array<OrderInstalment, customer_order_instalments>& stored) {
    for (std::size_t n = 0; n < table.size(); ++n) {
        stored[n].due = table[n].due;
        stored[n].amount = table[n].amount;
    }
}

AmountPair sum_of(const CompanyRules& rules, std::initializer_list<AmountPair> amounts) {
    AmountPair total;
    for (const AmountPair& amount : amounts)
        add_amount_pair(rules, amount, total);
    return total;
}

} // namespace

void set_order_global_discount(CustomerOrderWindowState& state, const DiscountText& discount) {
    state.global_discount = discount;
}

ErrorCode recompute_order_row_entry(CustomerOrderWindowState& state, int row) {
    return compute_order_row_amounts<CustomerOrderSide>(company_rules(), order_row_entry(state, row),
                                                        state.global_discount.view());
}

void recompute_order_row_entries(CustomerOrderWindowState& state) {
    const CompanyRules rules = company_rules();
    for (CustomerOrderRowEntry& entry : state.entries)
        // A row whose amounts no longer fit keeps those it had; the save refuses it.
        if (entry.in_use() && entry.has_vat_code())
            (void)compute_order_row_amounts<CustomerOrderSide>(rules, entry, state.global_discount.view());
}

void take_order_article_figures(CustomerOrderWindowState& state, CustomerOrderRowEntry& entry,
                                const DBMGRecord& article, RecordId id) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock& block = article.stock[working_year()].latest;
    entry.stock = article_stock_in(rules, block, shown_order_head(state).exit_deposit);
    // What can be sold: the titles of goods available or of no state, from the first to the thirtieth.
    entry.available = sum_qty_by_deposit_class(rules, state.deposit_classes, block.in_deposit, 1, 30)[1];
    entry.alternative_code = article.alternative_code;
    entry.transport_charges = article.transport_charges;
    entry.on_customer_orders = article.ordered_by_customers;
    entry.on_supplier_orders = article.ordered_from_suppliers;
    entry.minimum_quantity = article.minimum_order;
    entry.article_id = static_cast<std::int32_t>(id);
}

void refresh_order_row_detail(CustomerOrderWindowState& state, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    compute_order_row_availability(state, entry);
    show_order_row_detail(state, entry);
}

void show_order_row_quantity_to_deliver(CustomerOrderWindowState& state, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    take_order_row_from_page(state, row);
    update_quantity_to_deliver<CustomerOrderSide>(company_rules(), entry);
    show_order_row(state, row);
}

void show_order_instalments(CustomerOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    constexpr std::array<std::pair<FourCharCode, FourCharCode>, 3> shown_instalments = {
        {{"ORS1"_cc, "ORI1"_cc}, {"ORS2"_cc, "ORI2"_cc}, {"ORS3"_cc, "ORI3"_cc}}};
    for (std::size_t n = 0; n < shown_instalments.size(); ++n) {
        show(*head, shown_instalments[n].first, state.instalments.table[n].due);
        show(*head, shown_instalments[n].second, state.instalments.table[n].amount);
    }
}

void clear_order_payment_term(CustomerOrderWindowState& state) { state.payment_term.reset(); }

void load_customer_order(CustomerOrderWindowState& state, bool duplicate) {
    ArchiveDesc& archive = *state.archive;
    DBORRecord& head = archive.record_of<DBORRecord>();
    const CompanyRules rules = company_rules();
    std::vector<DBRORow> rows = window_rows<DBRORow>(archive);
    if (duplicate) {
        // A copy starts unconfirmed and with nothing delivered.
        head.state = OrderStateFlags::None;
        head.status = OrderStatus::None;
        for (DBRORow& row : rows) {
            row.delivered = Quantity{};
            row.not_deliverable = Quantity{};
            row.delivered_elsewhere = Quantity{};
        }
        set_window_rows(archive, rows);
    }
    take_loaded_order_head(state, head);

    state.type = db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, head.document_type);
    state.discount_class = -1;
    state.applied_discount_class = -1;
    state.customer_vat_code.reset();
    state.customer_reference = Text<10>();
    if (const std::optional<DBCFRecord> customer =
            head.customer.is_blank() ? std::nullopt : db::find_coded<DBCFRecord>(PartyKey::by_code, head.customer)) {
        if (is_customer_edition())
            state.customer_reference = customer->counterpart_account;
        state.discount_class = party_discount_class(*customer);
        state.applied_discount_class = state.discount_class;
        state.customer_vat_code = party_vat_code(*customer);
    }
    // The rows' net prices take the global discount of the order as stored, wherever it came from.
    set_order_global_discount(state, head.global_discount);

    FormView* page = order_head_form(state);
    if (page) {
        show(*page, "ORMI"_cc, Text<2>(state.transport_by == TransportBy::Sender ? "X " : ""));
        show(*page, "ORTD"_cc, Text<2>(state.transport_by == TransportBy::Recipient ? "X " : ""));
        // The charges of the order as stored, its stamp duty with them.
        show(*page, "ORTS"_cc,
             sum_of(rules, {head.packing_charges, head.transport_charges, head.collection_charges, head.sundry_charges,
                            head.stamp_duty}));
    }
    if (FormView* detail = order_detail_form(state)) {
        show(*detail, "ORTS"_cc, page ? shown<AmountPair>(*page, "ORTS"_cc) : AmountPair{});
        show(*detail, "ORCL"_cc, head.deposit);
        show(*detail, "ORCO"_cc, head.cash_on_delivery);
    }
    set_proposed_document_field_option(state, head.fulfilment_kind.get(), head.proposed_document_type);
    show_order_advance_totals(state);
    state.agreement_class = Text<4>();
    if (!head.agreement.is_blank())
        state.agreement_class =
            check_dbac_limits(head.agreement, head.date, head.customer, AgreementParty::Customer).commission_category;

    const Warehouse warehouse = warehouse_of(head.exit_warehouse);
    const int count = std::min(static_cast<int>(rows.size()), customer_order_rows);
    state.loaded_rows = duplicate ? 0 : count;
    for (int n = 0; n < customer_order_rows; ++n) {
        CustomerOrderRowEntry& entry = order_row_entry(state, n);
        if (n >= count) {
            // What an order shown before left behind.
            clear_customer_order_row_entry(entry);
            continue;
        }
        load_order_row<CustomerOrderSide>(state, rules, entry, rows[static_cast<std::size_t>(n)], warehouse, duplicate);
    }
    redraw_order_rows_page(state);

    state.instalments.table = table_of(head.instalments);
    show_order_instalments(state);
    state.payment_term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, head.payment_term);
    set_record_window_mark(state.archive, "CONF"_cc, state.confirmed);
    set_record_window_mark(state.archive, "EVTO"_cc, state.delivered);
    state.current_row = 0;
    refresh_order_row_detail(state, 0);
    (void)refresh_order_totals(state);
    // The instalments are built again at a save only when the totals have changed since.
    if (const ErrorOr<OrderFigures> figures = compute_customer_order_figures(state); figures.succeeded()) {
        state.instalments.taxable = figures.value().taxable;
        state.instalments.vat = figures.value().vat;
    }
}

ErrorCode collect_customer_order(CustomerOrderWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    // A check on leaving a form comes before the rows page is read: the rows are taken as typed.
    take_order_rows_from_page(state);
    DBORRecord& head = archive.record_of<DBORRecord>();
    store_order_head_state(state, open_record_window(archive).dialog, head);
    // Only the customer edition writes its marks over the second carrier's text; elsewhere it is kept whole.
    if (is_customer_edition())
        write_agreement_marks(state, head);

    // Figures that cannot be computed are not stored: more than eight VAT codes, an amount too large.
    const ErrorOr<OrderFigures> figures = compute_customer_order_figures(state);
    if (figures.failed()) {
        (void)show_message_by_code(document_figures_message(figures.error()));
        return ER_CANCELLED;
    }

    const CompanyRules rules = company_rules();
    const std::vector<DBRORow> loaded = window_rows<DBRORow>(archive);
    std::vector<DBRORow> rows;
    db::OrderRowsAtLoad at_load;
    for (CustomerOrderRowEntry& entry : state.entries) {
        if (entry.is_blank())
            continue;
        TRY(append_stored_order_row<CustomerOrderSide>(rules, entry, head, rows, at_load));
        if (!state.is_new())
            keep_unshown_row_fields(loaded, entry, rows.back());
    }

    head.total = figures.value().total;
    if (FormView* detail = order_detail_form(state)) {
        head.deposit = shown<AmountPair>(*detail, "ORCL"_cc);
        head.cash_on_delivery = shown<AmountPair>(*detail, "ORCO"_cc);
    }
    // The instalments follow the totals, unless nothing changed since they were built or typed.
    const bool totals_changed =
        state.instalments.taxable != figures.value().taxable || state.instalments.vat != figures.value().vat;
    if (!head.payment_term.is_blank() && totals_changed) {
        if (const std::optional<TBPGRecord> term =
                db::find_coded<TBPGRecord>(PaymentTermKey::by_code, head.payment_term)) {
            state.instalments.table =
                build_due_date_table(rules, head.date, figures.value().taxable, figures.value().vat, *term);
            state.instalments.taxable = figures.value().taxable;
            state.instalments.vat = figures.value().vat;
        }
    }
    store_table(state.instalments.table, head.instalments);

    set_window_rows(archive, rows);
    archive.window.request_extra = db::order_rows_at_load(at_load).extra;
    return ok;
}
