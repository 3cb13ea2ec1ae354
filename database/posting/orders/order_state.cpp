/*
 * Turns the ordered, delivered and undeliverable quantities of a row into its marks, and the marks
 * of the rows into the flags and state word of the order's head, through the same templates for
 * both order layouts. The head is worked out from the marks that the rows already hold, not from
 * their quantities, so a row's mark has to be brought up to date first. Apart from that, changes
 * gathered by article code are added to the articles' committed and on-order totals.
 */
#include "database/posting/orders/order_state.h"

#include "database/database.h"
#include "database/read_batch.h"
#include "records/rules/account_codes.h"
#include "records/rules/company_rules.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/movements.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace db {

namespace {

/// Exact: the sums of two stored quantities always fit.
Decimal<16> sum_of(const Quantity& a, const Quantity& b) {
    Decimal<16> sum;
    (void)DNResize(a, sum);
    (void)DNAdd(ScaleRule::Larger, Rounding::Cut, b, sum);
    return sum;
}

/// The marks of the rows that deliver goods; none when no row orders anything, since an order of nothing is not
/// fulfilled by its rows of no quantity.
template <class Row>
std::vector<OrderRowFlags> delivering_marks(std::span<const Row> rows) {
    std::vector<OrderRowFlags> marks;
    bool orders_something = false;
    for (const Row& row : rows) {
        if (is_descriptive_row(row.article))
            continue;
        marks.push_back(row.flags.get());
        orders_something = orders_something || !row.quantity.is_zero();
    }
    // A row of quantity 0 counts as fulfilled (0 >= 0), so rows of 0 alone would make the order
    // fulfilled. Beside a row that orders 5, the mark of a zero row stays in the list.
    if (!orders_something)
        marks.clear();
    return marks;
}

// Both fields come from the same new flags, so the state word cannot disagree with them.
template <class Head>
void set_head_state(Head& head, std::span<const OrderRowFlags> marks) {
    const OrderStateFlags flags = order_state_from_rows(head.state.get(), marks);
    head.state = flags;
    head.status = order_status_of(flags);
}

// Works from the stored rows alone: changed marks must be written before the call, or the head
// follows the old ones. A failed read returns before the head is written.
template <class Head, class Row>
ErrorCode update_state(RecordId order) {
    Head head;
    TRY(read(head, order));
    std::vector<Row> rows;
    TRY(read_rows(rows, order));
    set_state_from_rows(head, std::span<const Row>(rows));
    return put(head, order);
}

} // namespace

OrderRowFlags row_state_from_quantities(OrderRowFlags flags, const Quantity& ordered, const Quantity& delivered,
                                        const Quantity& not_deliverable) {
    // Both marks are cleared first, so that a delivery taken back also takes its mark away.
    flags &= ~(OrderRowFlags::Fulfilled | OrderRowFlags::PartlyFulfilled);
    // Of 10 ordered, 6 delivered and 4 not deliverable fulfil the row; 6 and 1 leave it partly
    // fulfilled; 0 and 3 leave neither mark.
    if (sum_of(delivered, not_deliverable) >= ordered)
        return flags | OrderRowFlags::Fulfilled;
    return delivered.is_zero() ? flags : flags | OrderRowFlags::PartlyFulfilled;
}

Quantity open_quantity(const Quantity& ordered, const Quantity& delivered, const Quantity& not_deliverable) {
    Decimal<16> open;
    (void)DNResize(ordered, open);
    (void)DNSubtract(ScaleRule::Larger, Rounding::Cut, sum_of(delivered, not_deliverable), open);
    Quantity result;
    // With 10 ordered, 7 delivered and 5 not deliverable, the difference is -2 and the result
    // keeps its initial value. A positive difference too large for a Quantity becomes the largest
    // one.
    if (open.view().is_positive() && DNResize(open, result).failed())
        DNSetMaximum(result);
    return result;
}

bool is_descriptive_row(const Text<16>& article) { return article.view().starts_with('#'); }

OrderStateFlags order_state_from_rows(OrderStateFlags flags, std::span<const OrderRowFlags> rows) {
    flags &= ~(OrderStateFlags::Fulfilled | OrderStateFlags::PartlyFulfilled);
    const auto done = [](OrderRowFlags row) {
        return has(row, OrderRowFlags::Fulfilled) || has(row, OrderRowFlags::Done);
    };
    const auto begun = [](OrderRowFlags row) {
        return has(row, OrderRowFlags::Fulfilled) || has(row, OrderRowFlags::PartlyFulfilled);
    };
    // Needed because all_of is true of an empty list, which would make the order fulfilled.
    if (rows.empty())
        return flags;
    if (std::ranges::all_of(rows, done))
        return flags | OrderStateFlags::Fulfilled;
    // A row that is only Done does not count as begun: Done beside an unmarked row gives neither
    // flag, Done beside a fulfilled row gives Fulfilled above.
    return std::ranges::any_of(rows, begun) ? flags | OrderStateFlags::PartlyFulfilled : flags;
}

OrderStatus order_status_of(OrderStateFlags flags) {
    return static_cast<OrderStatus>(get_order_status_from_flags(static_cast<std::uint32_t>(flags)));
}

void set_state_from_rows(DBORRecord& head, std::span<const DBRORow> rows) {
    set_head_state(head, delivering_marks(rows));
}

void set_state_from_rows(DBAQRecord& head, std::span<const DBRARow> rows) {
    set_head_state(head, delivering_marks(rows));
}

ErrorCode add_ordered_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target) {
    // Added on a copy, so target keeps its value when the sum is refused.
    Quantity sum = target;
    if (DNAdd(rules.quantity_decimals, Rounding::HalfUp, operand, sum).failed())
        return msg::stock_total_overflow;
    target = sum;
    return ok;
}

ErrorCode move_ordered_quantities(const CompanyRules& rules, OrderedQuantityChanges& changes) {
    // Changes that cancel out, such as +5 and -5, cost no read or write. The entries leave the
    // caller's own map.
    std::erase_if(
        changes, [](const auto& entry) { return entry.second.committed.is_zero() && entry.second.on_order.is_zero(); });
    if (changes.empty())
        return ok;
    ReadBatch batch;
    for (const auto& [code, change] : changes)
        batch.find(ArticleKey::by_code, code);
    TRY(batch.wait());
    std::vector<std::tuple<RecordId, DBMGRecord, const OrderedQuantityChange*>> written;
    for (const auto& [code, change] : changes) {
        DBMGRecord article;
        const RecordId id = TRY_VALUE(find(article, ArticleKey::by_code, code));
        const ArticleType type = article.type.get();
        if (id == 0 || type == ArticleType::Kit || type == ArticleType::Associated)
            continue;
        // The pointer into the map stays valid, since the map is not altered after the erasure
        // above.
        written.emplace_back(id, article, &change);
    }
    // The map runs by article code, so the order by id has to be made here.
    std::ranges::sort(written, [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (auto& [id, article, change] : written) {
        // An overflow here may come after earlier articles were written, so the caller must pass
        // the error on for the request to be undone.
        TRY(add_ordered_quantity(rules, change->committed, article.ordered_by_customers));
        TRY(add_ordered_quantity(rules, change->on_order, article.ordered_from_suppliers));
        TRY(put(article, id));
    }
    return ok;
}

ErrorCode update_dbor_state_from_rows(RecordId order) { return update_state<DBORRecord, DBRORow>(order); }
ErrorCode update_dbaq_state_from_rows(RecordId order) { return update_state<DBAQRecord, DBRARow>(order); }

} // namespace db
