// The rows page of the orders to suppliers: an article found by any of its codes fills its row with the price that the
// company proposes for a purchase, a promotion, the price list, the supplier's class or the framework agreement give;
// a kit waits for its dialog, a linked article gives way to the one it stands for, a repeated article adds to its
// row, a '#' makes a text row; what is typed in quantity, price, discount and delivery date keeps the row and the
// totals current. A row that has received goods keeps its article and quantity. Before a save the order is checked
// whole, and numbered where the company confirms orders as they are accepted.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/orders/order_article_rows.h"
#include "app/orders/order_class_prices.h"
#include "app/orders/order_numbering.h"
#include "app/orders/order_price_lists.h"
#include "app/orders/order_row_edits.h"
#include "app/orders/order_window.h"
#include "app/orders/supplier/supplier_order_row_work.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "app/warehouse/discounts/row_alternatives.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/shell/event_loop.h"
#include "records/rules/amounts.h"
#include "records/rules/article_prices.h"
#include "records/rules/order_rows.h"
#include "records/warehouse/dbac.h"
#include "resources/archives/lookups.h"
#include "resources/orders/order_rows.h"
#include "resources/sales/document_rows.h"

#include <algorithm>
#include <utility>

namespace {

int store_row_of(const SupplierOrderWindowState& state, int page_row) {
    return state.archive->window.current_page * supplier_order_page_rows + page_row;
}

/// The agreement's row of the article, after the price that the other sources gave. An article outside the
/// agreement is told, and the row leaves the agreement.
void take_agreement_price(SupplierOrderRowEntry& entry, const Text<16>& agreement) {
    entry.agreement = agreement;
    const AgreementRowFound found = find_agreement_row(agreement, entry.shown.raca);
    if (!found.agreement_found)
        return;
    if (!found.row) {
        (void)show_message_box(program_text("NOAC"_cc), 1, ButtonSet::Continue);
        entry.agreement = Text<16>();
        return;
    }
    entry.shown.rapu = found.row->purchase_price;
    entry.shown.rasc = found.row->purchase_discount;
}

/// The first row before `row`, on any page, with the same article; -1 when none.
int find_supplier_order_row_by_article(SupplierOrderWindowState& state, int row, const Text<16>& code) {
    for (int n = 0; n < row; ++n)
        if (order_row_entry(*state.archive, n).shown.raca == code)
            return n;
    return -1;
}

/// The article's texts as text rows below its row.
void insert_article_texts(SupplierOrderWindowState& state, const DBMGRecord& article) {
    insert_order_article_texts(
        article, [&](std::string_view text) { (void)insert_supplier_order_description_rows(state, text); });
}

/// The quantity that typing the article orders: its minimum reorder, else one unit.
Quantity order_quantity_of(const DBMGRecord& article) {
    return article.minimum_reorder.is_zero() ? one_order_unit() : Quantity(article.minimum_reorder);
}

/// In repeated-article mode, one order quantity more of the article on its earlier row; the row typed into is
/// emptied.
void add_to_earlier_row(SupplierOrderWindowState& state, FieldCall& call, int row, int earlier,
                        const DBMGRecord& article, RecordId id) {
    SHBeep();
    if (earlier != row) {
        clear_order_row_entry(order_row_entry(*state.archive, row));
        show_order_row(state, row);
        show_supplier_order_row_detail(state, row);
    }
    SupplierOrderRowEntry& target = order_row_entry(*state.archive, earlier);
    add_to_ordered_quantity<SupplierOrderSide>(company_rules(), target, order_quantity_of(article));
    fill_supplier_order_row_entry_from_article(state, article, id, earlier);
    show_order_row(state, earlier);
    FMSetFieldReply(call.view, 0);
}

void new_article_row(SupplierOrderWindowState& state, FieldCall& call, int row, const DBMGRecord& article,
                     RecordId id) {
    fill_supplier_order_row_from_article(state, article, order_row_entry(*state.archive, row));
    insert_article_texts(state, article);
    // The texts may have grown the store: the entry is taken again.
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    if (repeats_order_articles())
        add_to_ordered_quantity<SupplierOrderSide>(company_rules(), entry, order_quantity_of(article));
    fill_supplier_order_row_entry_from_article(state, article, id, row);
    if (repeats_order_articles())
        FMSetFieldReply(call.view, supplier_order_row_fields);
}

/// '#': a text row, whose text the description dialog gives.
void text_row_typed(SupplierOrderWindowState& state, int page_row, int row) {
    mark_text_row<SupplierOrderSide>(order_row_entry(*state.archive, row));
    show_order_row(state, row);
    state.current_row = page_row;
    open_supplier_order_description_window(state);
}

void blank_row_typed(SupplierOrderWindowState& state, FieldCall& call, int row) {
    clear_order_row_entry(order_row_entry(*state.archive, row));
    redraw_order_rows(state);
    show_supplier_order_row_detail(state, row);
    if (repeats_order_articles())
        FMSetFieldReply(call.view, 0);
}

ErrorCode article_typed(SupplierOrderWindowState& state, FieldCall& call, int page_row) {
    ArchiveDesc& archive = *state.archive;
    (void)QRMUpdate_Local_Systatus(session().status);
    const int row = store_row_of(state, page_row);
    Text<16> code = order_row_entry(archive, row).shown.raca;
    if (code[0] == '#') {
        text_row_typed(state, page_row, row);
        return ok;
    }
    if (code.is_blank()) {
        blank_row_typed(state, call, row);
        return ok;
    }

    const Text<16> typed = code;
    DBMGRecord article;
    // A linked article stands for the one it names, which the row takes.
    const RecordId id = TRY_VALUE(find_typed_order_article(code, supplier_order_warehouse(state), article));
    order_row_entry(archive, row).shown.raca = article.code;

    if (article.type.get() == ArticleType::Kit) {
        // The kit becomes its components once the user has said how many kits: the row waits for the dialog.
        state.current_row = page_row;
        show_order_row(state, row);
        (void)open_sub_dialog(archive, SubDialog::Kit);
        FMSetFieldReply(call.view, 0);
        return ok;
    }
    if (offer_row_alternatives(archive, state.alternatives, typed, article.code)) {
        state.current_row = page_row;
        show_order_row(state, row);
        FMSetFieldReply(call.view, 0);
        return ok;
    }
    const int earlier = repeats_order_articles() ? find_supplier_order_row_by_article(state, row, article.code) : -1;
    if (earlier >= 0) {
        add_to_earlier_row(state, call, row, earlier, article, id);
    } else {
        state.current_row = page_row;
        new_article_row(state, call, row, article, id);
    }
    // The article's texts may have moved the rows below, onto a page of their own.
    redraw_supplier_order_rows_page(state);
    if (current_store_row(state) == row)
        show_supplier_order_row_detail(state, row);
    return ok;
}

/// Below the article's minimum reorder the user may take the minimum ("Sì") or keep what was typed.
void check_supplier_order_row_minimum_quantity(SupplierOrderRowEntry& entry) {
    if (entry.minimum_quantity.is_zero() || DNCompare(entry.shown.raqt, entry.minimum_quantity) >= 0)
        return;
    if (show_message_box(program_text("INLR"_cc), 1, ButtonSet::NoYes) == 0)
        entry.shown.raqt = entry.minimum_quantity;
}

/// Quantity and price: the row's amounts again, then the detail and the totals.
ErrorCode figure_typed(SupplierOrderWindowState& state, FourCharCode field, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    if (field == "RAQT"_cc && !entry.shown.raqt.is_zero()) {
        if (entry.is_text())
            return msg::text_row_quantity;
        check_supplier_order_row_minimum_quantity(entry);
    }
    if (field == "RAQT"_cc) {
        entry.ordered = entry.shown.raqt;
        update_quantity_to_deliver<SupplierOrderSide>(company_rules(), entry);
    }
    const SupplierOrderRowEntry before = entry;
    if (const ErrorCode amounts = recompute_supplier_order_row_entry(state, entry); amounts.failed()) {
        // A refused figure changes nothing else of the row: the field keeps what was typed, to be corrected.
        const SupplierOrderRowsRow typed = entry.shown;
        entry = before;
        entry.shown = typed;
        return amounts;
    }
    entry.fiscal_quantity = entry.shown.raqt;
    entry.fiscal_unit_price = entry.net_unit_price;
    refresh_supplier_order_row_detail(state, row);
    (void)refresh_supplier_order_totals(state);
    return ok;
}

ErrorCode discount_typed(SupplierOrderWindowState& state, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    Amount value;
    DiscountText looked_up;
    const ErrorCode parsed = parse_discount_expression(entry.shown.rasc.view(), value, &looked_up);
    ErrorCode answer = parsed;
    if (parsed.succeeded()) {
        if (parsed.value() == discount_kind::percentage_from_table.value())
            entry.shown.rasc = DiscountText(looked_up.view());
        answer = recompute_supplier_order_row_entry(state, entry);
    }
    refresh_supplier_order_row_detail(state, row);
    (void)refresh_supplier_order_totals(state);
    return answer.failed() ? answer : ok;
}

ErrorCode delivery_typed(SupplierOrderWindowState& state, int row) {
    const DayNumber day = order_row_entry(*state.archive, row).shown.radp;
    if (day.is_set() && day < shown_order_head(state).date)
        return msg::row_delivery_before_order;
    return ok;
}

/// The caret entered a row's field: what it may change there, and the row becomes the current one.
void handle_supplier_order_row_field_entry(SupplierOrderWindowState& state, FieldCall& call, int field) {
    (void)FMSetReadOnly(call.view, 0);
    const int page_row = std::max(field - 1, 0) / supplier_order_row_fields;
    const int column = std::max(field - 1, 0) % supplier_order_row_fields;
    const int row = store_row_of(state, page_row);
    if (row >= order_row_count(*state.archive))
        return;
    const RowFieldAccess access =
        order_row_field_access<SupplierOrderSide>(state, order_row_entry(*state.archive, row), column, row);
    if (const ErrorCode refusal = row_field_refusal(access); refusal.failed())
        (void)FMSetReadOnly(call.view, static_cast<std::int16_t>(refusal.value()));
    if (page_row == state.current_row)
        return;
    state.current_row = page_row;
    refresh_supplier_order_row_detail(state, row);
}

ErrorCode handle_supplier_order_row_field(SupplierOrderWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    switch (call.n) {
        case field_event::entered: handle_supplier_order_row_field_entry(state, call, call.selection[0]); return ok;
        case field_event::reformatted:
            if (FormView* detail = order_detail_form(state))
                show(*detail, "RIGA"_cc, Int32(1));
            return ok;
        case field_event::leaving:
        case field_event::selection: return check_supplier_order_before_save(state);
        default: break;
    }
    SupplierOrderRowsForm* form = call.form<SupplierOrderRowsForm>();
    const int page_row = (call.n - 1) / supplier_order_row_fields;
    if (call.n < 0 || !form || page_row >= supplier_order_page_rows)
        return ok;
    const int row = store_row_of(state, page_row);
    if (!ensure_order_rows(state, row + 1))
        return ER_NO_MEMORY;
    // What was typed goes into the row's entry, which the rest works on and gives back to the page.
    order_row_entry(*state.archive, row).shown = form->rows[page_row];
    ErrorCode answer = ok;
    switch (call.code) {
        case "RACA"_cc:
            answer = article_typed(state, call, page_row);
            (void)refresh_supplier_order_totals(state);
            break;
        case "RAQT"_cc:
        case "RAPU"_cc: answer = figure_typed(state, call.code, row); break;
        case "RASC"_cc: answer = discount_typed(state, row); break;
        case "RADP"_cc: answer = delivery_typed(state, row); break;
        default: break;
    }
    if (answer.failed()) {
        // A refused field keeps its text; the row keeps its last good figures.
        order_row_entry(*state.archive, row).shown = form->rows[page_row];
        return answer;
    }
    if (row < order_row_count(*state.archive))
        form->rows[page_row] = order_row_entry(*state.archive, row).shown;
    return answer;
}

/// Every row in use with a code: a text row needs nothing, an article row a quantity and a price. The first error
/// stops the save; the warnings are asked together.
ErrorCode check_rows(SupplierOrderWindowState& state, std::vector<ErrorCode>& warnings) {
    OrderRowsCheck check;
    const int count = order_row_count(*state.archive);
    for (int n = 0; n < count; ++n) {
        const SupplierOrderRowEntry& entry = order_row_entry(*state.archive, n);
        if (entry.in_use() && !entry.is_blank())
            check.count(entry.is_text(), entry.shown.raqt, entry.shown.rapu);
    }
    return check.result(warnings);
}

/// Where the company confirms orders as they are accepted, an order not yet confirmed takes its type's number now, and
/// the save stores it confirmed. A number drawn for a save that failed is kept for the next try.
void number_at_save(SupplierOrderWindowState& state) {
    number_order_at_save<SupplierOrderSide>(state, order_head_form(state));
}

} // namespace

FieldProc supplier_order_rows_field_proc(SupplierOrderWindowState& state) {
    SupplierOrderWindowState* shared = &state;
    return [shared](FieldCall& call) { return handle_supplier_order_row_field(*shared, call); };
}

ErrorCode check_supplier_order_before_save(SupplierOrderWindowState& state) {
    if (!state.archive)
        return ok;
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
    if (session().status.confirms_supplier_orders.get() != 0 && !state.confirmed)
        number_at_save(state);
    return ok;
}

Warehouse supplier_order_warehouse(const SupplierOrderWindowState& state) {
    const Text<2> code = shown_order_head(state).entry_warehouse;
    return code.is_blank() ? Warehouse::Reference : warehouse_from_code(code.view());
}

void take_supplier_class_price(SupplierOrderWindowState& state, SupplierOrderRowEntry& entry) {
    take_class_conditions(find_class_price(entry.shown.raca, shown_order_head(state).supplier), entry.shown.rapu,
                          entry.shown.rasc);
}

void fill_supplier_order_row_from_article(SupplierOrderWindowState& state, const DBMGRecord& article,
                                          SupplierOrderRowEntry& entry) {
    const DBAQRecord head = shown_order_head(state);
    SupplierOrderRowsRow& shown = entry.shown;
    shown.raca = article.code;
    shown.rade = article.description;
    shown.raum = article.unit;
    shown.raqt = Quantity{};

    const ProposedPurchase proposed = proposed_purchase_price(article, session().status.proposed_purchase_price.get());
    shown.rapu = proposed.price;
    shown.rasc = proposed.discount;
    // A purchase promotion goes by the day the row is typed, and its price is taken as it stands.
    if (DayRange{article.promotional_cost_start, article.promotional_cost_end}.contains(state.today))
        shown.rapu = article.promotional_cost;
    else
        shown.rapu = order_list_price(head.price_list.get(), article.head.number.get(), shown.rapu, head.currency);
    if (state.discount_class > 0)
        take_supplier_class_price(state, entry);
    take_agreement_price(entry, head.agreement);

    shown.radp = head.expected_delivery;
    shown.raqe = Quantity{};
    shown.raqv = Quantity{};
}

void fill_supplier_order_row_entry_from_article(SupplierOrderWindowState& state, const DBMGRecord& article,
                                                RecordId article_id, int row) {
    SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
    entry.description = article.description;
    entry.counter_account = article.sales_account;
    entry.reference = Text<30>();
    entry.vat_code = state.supplier_vat_code ? *state.supplier_vat_code : article.vat_code;
    entry.vat_rate = entry.vat_code.is_blank() ? Percent{} : get_vat_rate(entry.vat_code);
    entry.increase = article.surcharge;
    (void)recompute_supplier_order_row_entry(state, entry);

    take_order_article_figures(state, entry, article, article_id);
    entry.ordered = entry.shown.raqt;
    entry.fiscal_quantity = entry.shown.raqt;
    entry.fiscal_unit_price = entry.net_unit_price;
    OrderEntryFlags flags = OrderEntryFlags::InUse;
    if (!entry.vat_code.is_blank())
        flags = flags | OrderEntryFlags::HasVatCode;
    entry.flags = flags;
    // The availability counts every row of the store, this one as it now stands.
    compute_supplier_order_row_availability(state, row);
}
