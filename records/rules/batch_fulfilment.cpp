/*
 * Decides record by record which orders and rows a fulfilment run takes, then shares the stock
 * over the collected list of entries. The selection and value functions read one record and keep
 * nothing between calls. The allocation changes the caller's entries in place, lowering quantities
 * and switching states, and it re-sorts them because the sharing depends on their order. A listing
 * in another order therefore has to be sorted after the allocation. The grouping test stands apart
 * and compares just two orders at a time.
 */
#include "records/rules/batch_fulfilment.h"

#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/fulfilment_list.h"
#include "records/rules/order_totals.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

/// The mark of the order window that keeps a row of zero quantity.
constexpr auto kept_at_zero = static_cast<OrderRowFlags>(0x8);

// Both ends are inclusive, and an unset `to` leaves the range open above.
bool in_range(DayNumber value, DayNumber from, DayNumber to) { return value >= from && (!to.is_set() || value <= to); }

} // namespace

bool batch_order_selected(const BatchSelection& selection, const BatchGeneration& generation, const DBORRecord& order) {
    const std::int32_t number = order.head.number.get();
    // A zero upper number is open: from 10 to 0 takes 10 and everything after it.
    if (!in_range(order.date, selection.from_date, selection.to_date) || number < selection.from_number ||
        (selection.to_number != 0 && number > selection.to_number))
        return false;
    if (order.customer < selection.from_customer ||
        (!selection.to_customer.is_blank() && order.customer > selection.to_customer))
        return false;
    const OrderStateFlags state = order.state.get();
    if (!has(state, OrderStateFlags::Confirmed) || has(state, OrderStateFlags::Fulfilled))
        return false;
    // Target and document type count only while generating; otherwise orders of both kinds pass.
    if (generation.generating) {
        const bool into_document = fulfils_into_document(order);
        if (into_document != (generation.target == BatchTarget::Document))
            return false;
        // An empty optional accepts every type.
        if (generation.document_type && order.proposed_document_type != *generation.document_type)
            return false;
    }
    // The window keeps the carrier in the first carrier's code; the imports store theirs apart.
    if (!selection.carrier.is_blank() && order.imported_carrier != selection.carrier &&
        order.carrier_1 != selection.carrier)
        return false;
    return true;
}

std::optional<Quantity> batch_row_to_deliver(const CompanyRules& rules, const BatchSelection& selection,
                                             const DBRORow& row) {
    const OrderRowFlags flags = row.flags.get();
    if (!has(flags, OrderRowFlags::Counted) || has(flags, OrderRowFlags::Fulfilled))
        return std::nullopt;
    // A zero row normally drops out here; with the mark it goes on, so a result of zero quantity
    // is not the same as no result.
    if (!has(flags, kept_at_zero) && row.quantity.is_zero())
        return std::nullopt;
    // The order's own date was tested against the same bound, so a row expected later stays out
    // even when its order is selected.
    if (selection.to_date.is_set() && row.expected_delivery > selection.to_date)
        return std::nullopt;
    return fulfilment_still_to_deliver(rules, row);
}

ErrorOr<AmountPair> batch_row_value(const CompanyRules& rules, const DBRORow& row, const Quantity& delivered_now) {
    AmountPair value = TRY_VALUE(order_row_total(rules, row.net_unit_price, delivered_now));
    // The two amounts of the pair are clamped independently, so one can become zero while the
    // other keeps its value.
    if (value.first.is_negative())
        value.first = Amount{};
    if (value.second.is_negative())
        value.second = Amount{};
    return value;
}

Text<2> batch_stock_title(const Text<2>& exit_title) { return exit_title.is_blank() ? Text<2>("01") : exit_title; }

// A title that does not decode to a slot of the deposit array yields zero stock, not an error.
// Only the slot is range-checked: `year` must already be a valid index.
Quantity article_title_stock(const DBMGRecord& article, int year, const Text<2>& title) {
    const std::optional<int> slot = decode_two_char_number(batch_stock_title(title));
    const auto& in_deposit = article.stock[static_cast<std::size_t>(year)].latest.in_deposit;
    return slot && *slot >= 0 && *slot < static_cast<int>(in_deposit.size())
               ? in_deposit[static_cast<std::size_t>(*slot)]
               : Quantity{};
}

// With 10 free, a whole-only order with rows of 6 and 5 wants 11, so both rows drop to zero and
// the 10 stay. A following row of 12 that accepts partial delivery is cut to 10, and the next row
// finds nothing and becomes `NotDeliverable`.
void allocate_batch_stock(const CompanyRules& rules, std::vector<BatchEntry>& entries, const BatchStockLookup& stock) {
    // The loop serves entries in list order, so this sort is what gives earlier deliveries
    // priority.
    sort_batch_entries(entries, BatchOrder::ByDateArticle);
    using Key = std::tuple<std::int32_t, Text<2>, Text<2>>;
    // The free stock of each article, warehouse and title; none where nothing limits it.
    std::map<Key, std::optional<Quantity>> free;
    const auto key_of = [](const BatchEntry& entry) {
        return Key{entry.article, entry.warehouse, batch_stock_title(entry.title)};
    };
    // Returns a reference into the map, so subtracting through it lowers what later entries see.
    // Map references survive later insertions, so one stays valid while other keys are added.
    const auto free_of = [&](const BatchEntry& entry) -> std::optional<Quantity>& {
        const Key key = key_of(entry);
        auto found = free.find(key);
        if (found == free.end())
            found = free.emplace(key, stock(entry)).first;
        return found->second;
    };
    // Entries that fail this test keep their state and quantity and draw on no stock.
    const auto limited = [](const BatchEntry& entry) {
        return entry.state == BatchState::Deliverable && entry.article != -1;
    };
    std::map<std::int32_t, bool> decided; // the orders served whole or not at all, once their turn came
    for (BatchEntry& entry : entries) {
        if (!limited(entry))
            continue;
        if (entry.whole_only) {
            // The first row settled the whole order, later rows included; going on would subtract
            // their quantities twice.
            if (decided.contains(entry.order))
                continue;
            // What the order wants of each stock, against what is left of it now.
            std::map<Key, Quantity> wanted;
            // Rows on the same stock are summed first, since each might fit alone while together
            // they do not.
            for (const BatchEntry& other : entries)
                if (other.order == entry.order && limited(other))
                    add_quantity(rules, other.quantity, wanted[key_of(other)]);
            bool fits = true;
            for (const auto& [key, quantity] : wanted) {
                // The lookup needs an entry, not a key, so one is found again; it always exists,
                // because the keys of `wanted` come from these same entries.
                auto it = std::ranges::find_if(entries, [&](const BatchEntry& e) {
                    return e.order == entry.order && limited(e) && key_of(e) == key;
                });
                const std::optional<Quantity>& left = free_of(*it);
                // Stock without a limit never blocks the order, and wanting exactly what is left
                // still fits.
                if (left && quantity > *left)
                    fits = false;
            }
            decided[entry.order] = fits;
            for (BatchEntry& other : entries) {
                if (other.order != entry.order || !limited(other))
                    continue;
                if (!fits) {
                    other.state = BatchState::NotDeliverable;
                    other.quantity = Quantity{};
                } else if (std::optional<Quantity>& left = free_of(other)) {
                    subtract_quantity(rules, other.quantity, *left);
                }
            }
            continue;
        }
        std::optional<Quantity>& left = free_of(entry);
        if (!left)
            continue;
        if (!left->is_positive()) {
            entry.state = BatchState::NotDeliverable;
            entry.quantity = Quantity{};
            continue;
        }
        if (entry.quantity > *left)
            entry.quantity = *left;
        subtract_quantity(rules, entry.quantity, *left);
    }
}

void sort_batch_entries(std::vector<BatchEntry>& entries, BatchOrder order) {
    // Sorts by the tuple the given lambda builds, compared member by member from the left.
    const auto by = [&](auto key) {
        std::ranges::stable_sort(entries, [&](const BatchEntry& a, const BatchEntry& b) { return key(a) < key(b); });
    };
    switch (order) {
        case BatchOrder::ByDateOrderArticle:
            by([](const BatchEntry& e) { return std::tuple{e.delivery, e.order, e.article}; });
            break;
        case BatchOrder::ByDateArticle:
            by([](const BatchEntry& e) { return std::tuple{e.delivery, e.article}; });
            break;
        // This order goes by the order's own date, not by the row's expected delivery.
        case BatchOrder::ByDateCustomerOrder:
            by([](const BatchEntry& e) { return std::tuple{e.order_date, e.customer, e.order, e.row}; });
            break;
        case BatchOrder::ByCustomerOrder:
            by([](const BatchEntry& e) { return std::tuple{e.customer, e.order, e.row}; });
            break;
        case BatchOrder::ByCustomerLocation:
            by([](const BatchEntry& e) { return std::tuple{e.customer, e.location}; });
            break;
    }
}

bool can_group_batch_orders(const DBORRecord& next, const DBORRecord& previous, bool bank_matters,
                            bool transport_export) {
    if (transport_export)
        return false;
    // A blank previous customer is recognised by its first character alone.
    if (next.customer != previous.customer && previous.customer[0] != ' ')
        return false;
    if (next.groups_orders.get() != YesNo::Yes || previous.groups_orders.get() != YesNo::Yes)
        return false;
    if (next.proposed_document_type != previous.proposed_document_type ||
        next.global_discount != previous.global_discount ||
        next.charges_expenses.get() != previous.charges_expenses.get() || next.agent != previous.agent ||
        next.transport_by.get() != previous.transport_by.get())
        return false;
    // Both orders have the same `transport_by` by now, so testing one is enough; for other means
    // of transport a differing carrier does not matter.
    if (next.transport_by.get() == TransportBy::Carrier && next.carrier != previous.carrier)
        return false;
    if (next.causal != previous.causal || next.transport_reason != previous.transport_reason ||
        next.notes_to_invoice.get() != previous.notes_to_invoice.get())
        return false;
    if (next.exit_warehouse != previous.exit_warehouse || next.entry_warehouse != previous.entry_warehouse ||
        next.exit_deposit != previous.exit_deposit || next.entry_deposit != previous.entry_deposit ||
        next.currency != previous.currency)
        return false;
    if (next.destination_name != previous.destination_name || next.destination_name_2 != previous.destination_name_2 ||
        next.destination_address != previous.destination_address || next.destination_town != previous.destination_town)
        return false;
    if (next.payment_term != previous.payment_term)
        return false;
    return !bank_matters || next.customer_bank == previous.customer_bank;
}
