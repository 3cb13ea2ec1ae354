// What the windows of both kinds of order do alike between a stored order and the window: the fields that a stored
// row and its entry hold alike, named once for a load to copy into the entry and a save to copy back; a row loaded
// with its article's figures, a copied row, a row stored back, a stored row's entry for the prints and the lists; the
// head's state and flags; the party's VAT code and an article's stock. Each kind of order names its own records, the
// codes of its rows page and what its rows keep beyond the other's in a struct of its own (`CustomerOrderSide`,
// `SupplierOrderSide`).
#pragma once

#include "app/archives/record_forms.h"
#include "app/orders/order_entries.h"
#include "app/orders/order_row_amounts.h"
#include "app/shell/messages.h"
#include "database/database.h"
#include "database/posting/orders/order_rows_at_load.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/rules/order_rows.h"
#include "records/rules/order_totals.h"
#include "records/rules/percentages.h"
#include "records/warehouse/dbmg.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

/// `visit(stored, kept)` for each field that a stored row holds as its entry keeps it, in both kinds of order, then
/// for those that only one kind keeps (`Side::visit_own`). A load copies each `stored` into `kept`, a save back.
template <class Side, class Row, class Entry, class Visit>
void visit_order_row_fields(Row& row, Entry& entry, Visit&& visit) {
    constexpr auto page = Side::page;
    visit(row.article, entry.shown.*page.code);
    visit(row.unit, entry.shown.*page.unit);
    visit(row.quantity, entry.shown.*page.quantity);
    visit(row.unit_price, entry.shown.*page.price);
    visit(row.discount, entry.shown.*page.discount);
    visit(row.expected_delivery, entry.shown.*page.delivery_date);
    visit(row.delivered, entry.shown.*page.delivered);
    visit(row.description, entry.description);
    visit(row.counter_account, entry.counter_account);
    visit(row.reference, entry.reference);
    visit(row.vat_code, entry.vat_code);
    visit(row.agreement, entry.agreement);
    visit(row.vat_rate, entry.vat_rate);
    visit(row.increase, entry.increase);
    visit(row.not_deliverable, entry.not_deliverable);
    visit(row.delivered_elsewhere, entry.delivered_elsewhere);
    visit(row.net_unit_price, entry.net_unit_price);
    visit(row.article_number, entry.article_id);
    Side::visit_own(row, entry, visit);
}

/// A stored row into its entry and its page row, as the order was read: what the row holds, its marks and its
/// numbers at load, before its article is read.
template <class Side>
void load_order_row_entry(const CompanyRules& rules, typename Side::Entry& entry, const typename Side::Row& row) {
    constexpr auto page = Side::page;
    entry = typename Side::Entry{};
    visit_order_row_fields<Side>(row, entry, [](const auto& stored, auto& kept) { kept = stored; });
    entry.shown.*page.description = row.description;
    entry.shown.*page.to_deliver = quantity_to_receive(rules, row.quantity, row.delivered, row.not_deliverable);
    entry.ordered = row.quantity;
    entry.delivered = row.delivered;
    entry.fiscal_quantity = row.fiscal_quantity;
    entry.fiscal_unit_price = row.fiscal_unit_price;
    entry.row_flags = static_cast<std::int32_t>(to_underlying(row.flags.get())) & window_row_flags;
    entry.loaded_article_id = row.article_number;
    entry.loaded_quantity = row.quantity;
    entry.loaded_row = row.head.number;
    // The article's quantity on order holds only the rows that the database counted in it.
    entry.loaded_counted = has(row.flags.get(), OrderRowFlags::Counted);
    entry.flags =
        row.vat_code.is_blank() ? OrderEntryFlags::InUse : OrderEntryFlags::InUse | OrderEntryFlags::HasVatCode;
    Side::load_own(row, entry);
}

/// The entry of a stored row as the prints and the lists build it without a window: the row as loaded, its amounts
/// under the head's `global_discount`, and its fiscal figures as a save would write them.
template <class Side>
typename Side::Entry entry_of_stored_order_row(const CompanyRules& rules, const typename Side::Row& row,
                                               const DiscountText& global_discount) {
    typename Side::Entry entry;
    load_order_row_entry<Side>(rules, entry, row);
    entry.fiscal_quantity = row.quantity;
    // A row whose amounts do not fit shows none of them but its stored net unit price; the window refused to store
    // such a row.
    (void)compute_order_row_amounts<Side>(rules, entry, global_discount.view());
    entry.fiscal_unit_price = entry.net_unit_price;
    return entry;
}

/// A copy is a new order: unconfirmed, nothing delivered, counted nowhere.
template <class Side>
void start_copied_order_row(typename Side::Entry& entry) {
    constexpr auto page = Side::page;
    entry.delivered = Quantity{};
    entry.not_deliverable = Quantity{};
    entry.delivered_elsewhere = Quantity{};
    entry.shown.*page.delivered = Quantity{};
    entry.shown.*page.to_deliver = entry.shown.*page.quantity;
    entry.loaded_article_id = 0;
    entry.loaded_quantity = Quantity{};
    entry.loaded_row = 0;
    entry.loaded_counted = false;
    Side::copy_own(entry);
}

/// A stored row of the order `head`, numbered `number`, as the entry gives it: the figures of the rules, what the
/// pages keep and what no page shows.
template <class Side, class Head>
ErrorOr<typename Side::Row> stored_order_row(const CompanyRules& rules, const typename Side::Entry& entry,
                                             const Head& head, int number) {
    constexpr auto page = Side::page;
    typename Side::Row row{};
    row.head.master = head.head.number;
    row.head.number = static_cast<std::int16_t>(number);
    visit_order_row_fields<Side>(row, entry, [](auto& stored, const auto& kept) { stored = kept; });
    row.fiscal_quantity = entry.shown.*page.quantity;
    row.fiscal_unit_price = entry.net_unit_price;
    row.unit_price_with_vat =
        calc_percent_of_amount_pair(rules, entry.net_unit_price, entry.vat_rate, PercentOptions::AddBase);
    row.flags = static_cast<OrderRowFlags>(entry.row_flags.get() & window_row_flags);
    row.total = TRY_VALUE(order_row_total(rules, entry.net_unit_price, entry.shown.*page.quantity));
    return row;
}

/// A stored row into its entry as the order is read or copied: its amounts under the order's global discount and, for
/// a row of goods, what it takes from its article in `warehouse`.
template <class Side, class State>
void load_order_row(State& state, const CompanyRules& rules, typename Side::Entry& entry, const typename Side::Row& row,
                    Warehouse warehouse, bool duplicate) {
    load_order_row_entry<Side>(rules, entry, row);
    if (duplicate)
        start_copied_order_row<Side>(entry);
    // A row whose amounts no longer fit keeps those it had; the save refuses it.
    (void)compute_order_row_amounts<Side>(rules, entry, state.global_discount.view());
    if (!entry.is_article())
        return;
    DBMGRecord article;
    const RecordId id =
        db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, entry.shown.*Side::page.code));
    if (id <= 0)
        return;
    take_order_article_figures(state, entry, article, id);
    if (!duplicate)
        entry.loaded_article_id = static_cast<std::int32_t>(id);
}

/// The entry's stored row appended to `rows`, numbered after them, and its number as loaded to `at_load`: the
/// database points what names the row at its new number. A row whose amounts do not fit is shown and cancels.
template <class Side, class Head>
ErrorCode append_stored_order_row(const CompanyRules& rules, typename Side::Entry& entry, const Head& head,
                                  std::vector<typename Side::Row>& rows, db::OrderRowsAtLoad& at_load) {
    constexpr auto page = Side::page;
    ErrorOr<typename Side::Row> row = stored_order_row<Side>(rules, entry, head, static_cast<int>(rows.size()) + 1);
    if (row.failed()) {
        (void)show_message_by_code(row.error());
        return ER_CANCELLED;
    }
    entry.fiscal_quantity = entry.shown.*page.quantity;
    entry.fiscal_unit_price = entry.net_unit_price;
    rows.push_back(row.value());
    at_load.numbers.push_back(entry.loaded_row.get());
    return ok;
}

/// The window's state from the head as read: the head itself, its flags, its marks and who carries the goods.
template <class State, class Head>
void take_loaded_order_head(State& state, const Head& head) {
    state.loaded_head = head;
    state.loaded_state = head.state.get();
    state.confirmed = has(state.loaded_state, OrderStateFlags::Confirmed);
    state.delivered = has(state.loaded_state, OrderStateFlags::Fulfilled);
    state.transport_by = head.transport_by.get();
}

/// Before a write: every head field that the head page of the window's `dialog` does not show given back as loaded,
/// the flags of the marks (a new order starts from none), the type and who carries the goods.
template <class State, class Head>
void store_order_head_state(State& state, DialogObject* dialog, Head& head) {
    if (dialog && state.loaded_head.head.number.get() == head.head.number.get())
        keep_unshown_fields(*dialog, state.loaded_head, head);
    OrderStateFlags flags = state.is_new() ? OrderStateFlags::None : state.loaded_state;
    if (state.confirmed)
        flags = flags | OrderStateFlags::Confirmed;
    if (state.delivered)
        flags = flags | OrderStateFlags::Fulfilled;
    head.state = flags;
    if (state.type)
        head.document_type = state.type->code;
    head.transport_by = state.transport_by;
}

/// The party's own VAT code, which new rows take in place of the article's: none when its record holds none.
std::optional<Text<4>> party_vat_code(const DBCFRecord& party);

/// An article's stock in the deposit title that `deposit` names (two characters), else its whole stock.
Quantity article_stock_in(const CompanyRules& rules, const ProgressiveBlock& block, const Text<2>& deposit);
