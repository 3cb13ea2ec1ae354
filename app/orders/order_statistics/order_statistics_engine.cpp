// The windows of the order statistics hand their choices to the statistics engine.
#include "app/orders/order_numbers.h"
#include "app/orders/order_statistics/order_statistics.h"
#include "app/sales/statistics/statistics.h"
#include "records/stored_types.h"

namespace {

// The cast takes the window's position as the enumerator's value, so the enumerations used here
// must number their choices 1 to 3 in the window's order. Position 2 gives the second choice; 0 or
// 4 gives the fallback.
template <class Choice>
Choice choice_of(int position, Choice fallback) {
    return position >= 1 && position <= 3 ? static_cast<Choice>(position) : fallback;
}

// Translates the window's positions into the engine's own terms. Two-way choices test for position
// 2, so any other value means ranking by value, or not limiting the run to one warehouse. The
// conditions are copied into the request, which then does not depend on the caller's bytes. The
// order number is read by a function chosen by kind, because the head arrives as plain bytes and
// must be read as the right record.
ErrorCode order_statistics(const OrderStatisticsRequest& window, ByteView conditions) {
    const StatisticsRequest request{
        .kind = window.kind == OrderStatisticsKind::SupplierOrders ? StatisticsKind::SupplierOrders
                                                                   : StatisticsKind::CustomerOrders,
        .first_grouping = window.group_1,
        .second_grouping = window.group_2,
        .ranking = window.ranking,
        .ranking_basis = window.ranked_by == 2 ? RankingBasis::Quantity : RankingBasis::Value,
        .detail = window.detail ? StatisticsDetail::Detail : StatisticsDetail::Normal,
        .fulfilment = choice_of(window.state, OrderFulfilment::Fulfilled),
        .confirmed = window.confirmed,
        .unconfirmed = window.unconfirmed,
        .one_warehouse = window.warehouses == 2,
        .goods = choice_of(window.goods, StatisticsGoods::Own),
        .from_date = window.from_date,
        .to_date = window.to_date,
        .from_code = window.from_article,
        .to_code = window.to_article,
        .warehouse = window.warehouse,
        .conditions = ByteVector(conditions.begin(), conditions.end()),
        .order_number = window.kind == OrderStatisticsKind::SupplierOrders
                            ? std::function<std::int32_t(ByteView)>(
                                  [](ByteView head) { return supplier_order_number(record_in<DBAQRecord>(head)); })
                            : std::function<std::int32_t(ByteView)>(
                                  [](ByteView head) { return customer_order_number(record_in<DBORRecord>(head)); }),
    };
    run_statistics_window(request);
    return ok;
}

} // namespace

// Must be called for the commands to exist, since installing the engine is also what registers
// their windows.
void register_order_statistics_engine() { set_order_statistics(order_statistics); }
