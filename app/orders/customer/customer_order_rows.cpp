// The rows page of the orders from customers: an article found by any of its codes fills its row with the price,
// discount and commissions that its lists, the customer's class and the framework agreement give; a kit waits for
// its dialog, a linked article gives way to the one it stands for, a repeated article adds to its row, a '#' makes a
// text row; what is typed in quantity, price, discount and delivery date keeps the row, the totals and the
// instalments current, and a quantity may be given the day the stock or the suppliers can deliver it. A row that has
// delivered goods keeps its article and quantity. Before a save the order is checked whole, and numbered where the
// company confirms orders as they are accepted.
#include "app/orders/customer/customer_order_rows.h"

#include "app/archives/amounts.h"
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/orders/customer/customer_order_delivery.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_kits.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/orders/order_article_rows.h"
#include "app/orders/order_class_prices.h"
#include "app/orders/order_numbering.h"
#include "app/orders/order_row_edits.h"
#include "app/orders/order_window.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "database/database.h"
#include "database/errors.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"
#include "records/rules/order_rows.h"
#include "resources/archives/lookups.h"
#include "resources/orders/customer_order_rows.h"
#include "resources/orders/order_rows.h"
#include "resources/sales/document_rows.h"

#include <algorithm>
#include <utility>

namespace {

/// Of the workstation's feature_flags: a quantity typed proposes the row's delivery day from the availability.
constexpr std::uint32_t delivery_from_availability = 0x20000;

bool has_feature(std::uint32_t feature) { return (program_prefs().feature_flags.get() & feature) != 0; }

/// The warehouse whose articles the rows read: the head's exit warehouse, the reference one when blank.
Warehouse order_warehouse(const CustomerOrderWindowState& state) {
    const Text<2> code = shown_order_head(state).exit_warehouse;
    return code.is_blank() ? Warehouse::Reference : warehouse_from_code(code.view());
}

/// The article's texts as text rows below its row.
void insert_article_texts(CustomerOrderWindowState& state, const DBMGRecord& article) {
    insert_order_article_texts(article,
                               [&](std::string_view text) { (void)insert_order_description_rows(state, text); });
}

/// ROQV of a row from its entry as it now stands, drawn again: the page may not have it yet.
void show_quantity_to_deliver(CustomerOrderWindowState& state, int row) {
    update_quantity_to_deliver<CustomerOrderSide>(company_rules(), order_row_entry(state, row));
    show_order_row(state, row);
}

/// One unit more on a row: its ordered quantity and what it has still to deliver.
void add_one_unit(CustomerOrderWindowState& state, int row) {
    add_to_ordered_quantity<CustomerOrderSide>(company_rules(), order_row_entry(state, row), one_order_unit());
    show_order_row(state, row);
}

/// In repeated-article mode, one unit more of the article on its earlier row; the row typed into is emptied.
void add_to_earlier_row(CustomerOrderWindowState& state, FieldCall& call, int row, int earlier,
                        const DBMGRecord& article, RecordId id) {
    SHBeep();
    if (earlier != row) {
        clear_customer_order_row_entry(order_row_entry(state, row));
        show_order_row(state, row);
    }
    add_one_unit(state, earlier);
    fill_order_row_entry_from_article(state, article, id, earlier);
    show_order_row(state, earlier);
    FMSetFieldReply(call.view, 0);
}

/// Where the workstation types quantities as base times height, an article sold in packages asks for them; the
/// dialog's answer comes later, to the handler. The article that its answer put in place of one within its minimum
/// size orders one unit, once.
void ask_base_by_height(CustomerOrderWindowState& state, int row, const DBMGRecord& article) {
    if ((program_prefs().client_flags.get() & document_option::dimensions_dialog) == 0)
        return;
    if (article.is_packaged.get() == YesNo::Yes) {
        state.current_row = row;
        state.base_by_height_replaced = false;
        open_base_height_window(state);
    }
    if (!std::exchange(state.base_by_height_replaced, false))
        return;
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    entry.shown.roqt = one_order_unit();
    entry.ordered = entry.shown.roqt;
    show_quantity_to_deliver(state, row);
}

void new_article_row(CustomerOrderWindowState& state, FieldCall& call, int row, const DBMGRecord& article,
                     RecordId id) {
    state.current_row = row;
    fill_order_row_from_article(state, article, order_row_entry(state, row));
    // The text rows are made from the page, which must hold the row as filled.
    show_order_row(state, row);
    insert_article_texts(state, article);
    if (repeats_order_articles())
        add_one_unit(state, row);
    ask_base_by_height(state, row, article);
    // Within its minimum size the dialog's answer put the article that sells it in the row, which has been filled
    // as typed.
    if (order_row_entry(state, row).shown.roca != article.code)
        return;
    fill_order_row_entry_from_article(state, article, id, row);
    if (repeats_order_articles())
        FMSetFieldReply(call.view, customer_order_row_fields);
}

/// '#': a text row, whose text the description dialog gives.
void text_row_typed(CustomerOrderWindowState& state, int row) {
    mark_text_row<CustomerOrderSide>(order_row_entry(state, row));
    show_order_row(state, row);
    state.current_row = row;
    open_order_description_window(state);
}

void blank_row_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    clear_order_form_row(entry.shown);
    clear_customer_order_row_entry(entry);
    redraw_order_rows_page(state);
    show_order_row_detail(state, entry);
    if (repeats_order_articles())
        FMSetFieldReply(call.view, 0);
}

ErrorCode article_typed(CustomerOrderWindowState& state, FieldCall& call, int row) {
    (void)QRMUpdate_Local_Systatus(session().status);
    Text<16> code = order_row_entry(state, row).shown.roca;
    if (code[0] == '#') {
        text_row_typed(state, row);
        return ok;
    }
    if (code.is_blank()) {
        blank_row_typed(state, call, row);
        return ok;
    }

    const Text<16> typed = code;
    DBMGRecord article;
    // A linked article stands for the one it names, which the row takes.
    const RecordId id = TRY_VALUE(find_typed_order_article(code, order_warehouse(state), article));
    order_row_entry(state, row).shown.roca = article.code;

    if (article.type.get() == ArticleType::Kit) {
        // The kit becomes its components once the user has said how many kits: the row waits for the dialog.
        state.current_row = row;
        show_order_row(state, row);
        open_kit_window(state);
        FMSetFieldReply(call.view, 0);
        return ok;
    }
    // An article whose kind was never set is an ordinary one; a kind the program does not know fills nothing.
    if (article.type.get() != ArticleType::Standard && article.type.get() != ArticleType{}) {
        show_order_row(state, row);
        return ok;
    }
    if (offer_row_alternatives(*state.archive, state.alternatives, typed, article.code)) {
        state.current_row = row;
        show_order_row(state, row);
        FMSetFieldReply(call.view, 0);
        return ok;
    }
    const int earlier = repeats_order_articles() ? find_order_row_by_article(state, row, article.code) - 1 : -1;
    if (earlier >= 0)
        add_to_earlier_row(state, call, row, earlier, article, id);
    else
        new_article_row(state, call, row, article, id);
    // The article's texts may have moved the rows below.
    redraw_order_rows_page(state);
    if (current_order_row(state) == row)
        show_order_row_detail(state, order_row_entry(state, row));
    return ok;
}

/// After a row's figures changed: its amounts again, then its commissions, the detail, the transport and the totals
/// with the instalments. A failure (an amount too large) changes nothing else of the row.
ErrorCode row_changed(CustomerOrderWindowState& state, int row, const CustomerOrderRowEntry& before) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    if (const ErrorCode amounts = recompute_order_row_entry(state, row); amounts.failed()) {
        // The field keeps what was typed, to be corrected.
        const CustomerOrderRowsRow typed = entry.shown;
        entry = before;
        entry.shown = typed;
        return amounts;
    }
    compute_order_row_commission(state, entry, nullptr);
    entry.fiscal_quantity = entry.shown.roqt;
    entry.fiscal_unit_price = entry.net_unit_price;
    refresh_order_row_detail(state, row);
    compute_order_transport_expenses(state);
    refresh_order_totals_and_instalments(state);
    return ok;
}

/// Quantity and price.
ErrorCode figure_typed(CustomerOrderWindowState& state, FourCharCode field, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    const CustomerOrderRowEntry before = entry;
    if (field == "ROQT"_cc) {
        if (!entry.shown.roqt.is_zero()) {
            if (entry.is_text())
                return msg::text_row_quantity;
            check_order_row_minimum_quantity(state, row);
        }
        entry.ordered = entry.shown.roqt;
        show_quantity_to_deliver(state, row);
        if (has_feature(delivery_from_availability) && entry.is_article() && !entry.shown.roqt.is_zero())
            entry.shown.rodp = compute_order_row_delivery_date(entry.shown.roca, entry.shown.roqt, entry.stock_shown,
                                                               entry.on_customer_orders);
    }
    // With its option, a price typed for a customer with a class becomes the class's price of the article.
    if (field == "ROPU"_cc && has_feature(document_option::typed_price_is_class_price) && state.discount_class > 0 &&
        entry.is_article())
        (void)set_class_article_price(entry.shown.roca, entry.shown.ropu, shown_order_head(state).customer);
    return row_changed(state, row, before);
}

ErrorCode discount_typed(CustomerOrderWindowState& state, int row) {
    CustomerOrderRowEntry& entry = order_row_entry(state, row);
    const CustomerOrderRowEntry before = entry;
    Amount value;
    DiscountText looked_up;
    const ErrorCode parsed = parse_discount_expression(entry.shown.rosc.view(), value, &looked_up);
    if (parsed.failed()) {
        // The row keeps the amounts of its last good discount; the totals are shown as they are.
        compute_order_row_commission(state, entry, nullptr);
        refresh_order_row_detail(state, row);
        refresh_order_totals_and_instalments(state);
        return parsed;
    }
    if (parsed.value() == discount_kind::percentage_from_table.value())
        entry.shown.rosc = DiscountText(looked_up.view());
    return row_changed(state, row, before);
}

ErrorCode delivery_typed(CustomerOrderWindowState& state, int row) {
    const DayNumber day = order_row_entry(state, row).shown.rodp;
    if (day.is_set() && day < shown_order_head(state).date)
        return msg::row_delivery_before_order;
    return ok;
}

/// The caret entered a row's field: what it may change there, and the row becomes the current one.
void handle_order_row_field_entry(CustomerOrderWindowState& state, FieldCall& call, int field) {
    (void)FMSetReadOnly(call.view, 0);
    const int row = std::max(field - 1, 0) / customer_order_row_fields;
    const int column = std::max(field - 1, 0) % customer_order_row_fields;
    if (row >= customer_order_rows)
        return;
    const RowFieldAccess access =
        order_row_field_access<CustomerOrderSide>(state, order_row_entry(state, row), column, row);
    if (const ErrorCode refusal = row_field_refusal(access); refusal.failed())
        (void)FMSetReadOnly(call.view, static_cast<std::int16_t>(refusal.value()));
    if (row == state.current_row)
        return;
    state.current_row = row;
    refresh_order_row_detail(state, row);
    if (FormView* detail = order_detail_form(state))
        show(*detail, "RIGA"_cc, Int16(static_cast<std::int16_t>(row + 1)));
}

ErrorCode handle_order_row_field(CustomerOrderWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    switch (call.n) {
        case field_event::entered: handle_order_row_field_entry(state, call, call.selection[0]); return ok;
        case field_event::reformatted:
            if (FormView* detail = order_detail_form(state))
                show(*detail, "RIGA"_cc, Int16(1));
            return ok;
        case field_event::leaving:
        case field_event::selection: return check_customer_order_before_save(state);
        default: break;
    }
    CustomerOrderRowsForm* form = call.form<CustomerOrderRowsForm>();
    const int row = (call.n - 1) / customer_order_row_fields;
    if (call.n < 0 || !form || row >= customer_order_rows)
        return ok;
    // What was typed goes into the row's entry, which the rest works on and gives back to the page.
    order_row_entry(state, row).shown = form->rows[static_cast<std::size_t>(row)];
    ErrorCode answer = ok;
    switch (call.code) {
        case "ROCA"_cc:
            answer = article_typed(state, call, row);
            if (answer != msg::code_not_found) {
                compute_order_packages_and_weight(state);
                compute_order_transport_expenses(state);
                refresh_order_totals_and_instalments(state);
            }
            break;
        case "ROQT"_cc:
        case "ROPU"_cc: answer = figure_typed(state, call.code, row); break;
        case "ROSC"_cc: answer = discount_typed(state, row); break;
        case "RODP"_cc: answer = delivery_typed(state, row); break;
        default: break;
    }
    if (answer.failed()) {
        // A refused field keeps its text; the row keeps its last good figures.
        order_row_entry(state, row).shown = form->rows[static_cast<std::size_t>(row)];
        return answer;
    }
    form->rows[static_cast<std::size_t>(row)] = order_row_entry(state, row).shown;
    // The row's other fields are drawn again with what the entry now holds: its delivery day, what is to deliver.
    for (int field = 1; field <= customer_order_row_fields; ++field)
        if (field != call.n - row * customer_order_row_fields)
            (void)call.view.update_field(row * customer_order_row_fields + field);
    return answer;
}

/// Every row with a code: a text row needs nothing, an article row a quantity and a price. The first error stops
/// the save; the warnings are asked together.
ErrorCode check_rows(const CustomerOrderWindowState& state, std::vector<ErrorCode>& warnings) {
    OrderRowsCheck check;
    for (const CustomerOrderRowEntry& entry : state.entries)
        if (!entry.is_blank())
            check.count(entry.is_text(), entry.shown.roqt, entry.shown.ropu);
    return check.result(warnings);
}

/// Where the company confirms orders as they are accepted, an order not yet confirmed takes its type's number now, and
/// the save stores it confirmed. A number drawn for a save that failed is kept for the next try.
void number_at_save(CustomerOrderWindowState& state) {
    number_order_at_save<CustomerOrderSide>(state, order_head_form(state));
}

} // namespace

void register_customer_order_rows() {
    CustomerOrderParts& parts = customer_order_parts_to_fill();
    parts.rows_field_proc = [](CustomerOrderWindowState& state) -> FieldProc {
        CustomerOrderWindowState* shared = &state;
        return [shared](FieldCall& call) { return handle_order_row_field(*shared, call); };
    };
    register_customer_order_detail();
}

std::optional<AmountPair> sum_order_rows_transport_base(const CustomerOrderWindowState& state) {
    const TransportChargeMode mode = session().status.transport_charge_mode.get();
    if (mode != TransportChargeMode::PerArticle && mode != TransportChargeMode::ByBrackets)
        return std::nullopt;
    const CompanyRules rules = company_rules();
    AmountPair sum;
    for (const CustomerOrderRowEntry& entry : state.entries) {
        if (!entry.in_use() || entry.fiscal_quantity.is_zero())
            continue;
        if (mode == TransportChargeMode::PerArticle)
            add_amount_pair(rules, calc_pair_times_quantity(rules, entry.fiscal_quantity, entry.transport_charges),
                            sum);
        else
            add_amount_pair(rules, entry.net, sum);
    }
    if (mode == TransportChargeMode::ByBrackets)
        return calc_bracket_charges(rules, sum).value_or(AmountPair{});
    return sum;
}

void compute_order_transport_expenses(CustomerOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    const std::optional<AmountPair> transport = sum_order_rows_transport_base(state);
    if (!transport)
        return;
    show(*head, "ORST"_cc, *transport);
    sum_order_expenses(state);
}

ErrorCode check_order_rows_reference_cost(const CustomerOrderWindowState& state) {
    for (const CustomerOrderRowEntry& entry : state.entries)
        if (entry.in_use() && entry.is_article() && !entry.vat_code.is_blank() && !price_is_zero(entry.shown.ropu) &&
            entry.reference_cost.first.is_zero() && entry.reference_cost.second.is_zero())
            return msg::row_without_reference_cost;
    return ok;
}

ErrorCode check_customer_order_before_save(CustomerOrderWindowState& state) {
    if (!state.archive)
        return ok;
    if (is_customer_edition())
        TRY(check_order_rows_reference_cost(state));
    // The database checks the order as it would store it; nothing is stored here.
    if (const OpenRecordWindow open = open_record_window(*state.archive); open.dialog) {
        std::vector<ErrorCode> warnings;
        const ErrorCode checked = save_archive_form(open.window, *open.dialog, state.archive->code, &warnings);
        if (checked == ER_CANCELLED)
            return field_answer::refused;
        if (checked.failed() && !is_warning(checked))
            return checked;
    }
    std::vector<ErrorCode> warnings;
    TRY(check_rows(state, warnings));
    if (warnings.size() > 1 && show_warnings(warnings) == 1)
        return field_answer::refused;
    if (warnings.size() == 1 && show_message_by_code(warnings.front()) > 0)
        return field_answer::refused;
    if (session().status.confirms_customer_orders.get() != 0 && !state.confirmed)
        number_at_save(state);
    return ok;
}
