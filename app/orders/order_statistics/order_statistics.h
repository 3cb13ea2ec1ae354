// The windows of the statistics of the customers' and the suppliers' orders. The statistics engine prints them; it
// installs itself here, and the commands STOR and STAQ are offered from then on.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"

#include <functional>

enum class OrderStatisticsKind { CustomerOrders, SupplierOrders };

/// What the window asks: its options as the positions of its choices (from 1; check boxes 0 or 1) and its range.
struct OrderStatisticsRequest {
    OrderStatisticsKind kind = OrderStatisticsKind::CustomerOrders;
    int group_1 = 1;
    int group_2 = 1; ///< 1 "Nessuno": the statistics of one group
    bool ranking = false;
    int ranked_by = 1; ///< 1 value, 2 quantity
    bool detail = false;
    int state = 1; ///< 1 fulfilled only, 2 to fulfil only, 3 both
    bool confirmed = true;
    bool unconfirmed = false;
    int warehouses = 1;
    int goods = 1;
    int types = 1;
    DayNumber from_date;
    DayNumber to_date;
    Text<16> from_article;
    Text<16> to_article;
    Text<2> warehouse;
    int order_type = 1; ///< position in the list of the order types of its kind
};

/// The engine's run of one request with the window's packed conditions.
using OrderStatistics = std::function<ErrorCode(const OrderStatisticsRequest& request, ByteView conditions)>;

/// Also registers the commands STOR and STAQ with their windows, the first time.
void set_order_statistics(OrderStatistics statistics);

/// Installs the statistics engine's runs of both kinds of orders.
void register_order_statistics_engine();
