// The lists of the orders from customers (LIOR) and to suppliers (LIAQ): the orders chosen by dates, number, agent,
// party, zone and group, in the order of one of the archive's keys, either as a line of each head, a line of each row
// with what it still has to deliver and a line of the order's totals, or each as its full order form in its type's
// copies; and, on request, the purge of the orders that are fulfilled in full, with their links in the stock
// movements and the fiscal documents.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <string>
#include <vector>

enum class OrderListKind { Customer = 1, Supplier = 2 };
enum class OrderListPrint { List = 1, InternalForm = 2 };

/// What the window asks for. An empty bound does not limit.
struct OrderListSelection {
    OrderListKind kind = OrderListKind::Customer;
    OrderListPrint print = OrderListPrint::List;
    /// The number of the archive's key whose order the list follows.
    int key = 1;
    bool purge = false;
    DayNumber from_date, to_date;
    DayNumber from_delivery, to_delivery;
    /// The number that the company shows its orders by: progressive or internal.
    std::int32_t from_number = 0, to_number = 0;
    Text<4> from_agent, to_agent; ///< of orders from customers only
    Text<2> from_zone, to_zone;   ///< of the party; "$$" up to writes the exchange files and is no bound
    Text<6> from_party, to_party;
    Text<4> group;
};

struct OrderListResult {
    PrintOutcome outcome = PrintOutcome::Refused;
    int listed = 0;
    int purged = 0;
    /// The fulfilled orders that another workstation held, by name: they were printed and kept.
    std::vector<std::string> not_purged;
};

/// The zone up to which the exchange files of the printed forms are written.
inline constexpr std::string_view exchange_zone = "$$";

/// The report of the windows. `tab_separated_file` sends it there, without the dialog.
OrderListResult print_order_list(const OrderListSelection& selection, ByteView conditions,
                                 const std::string& tab_separated_file = {});

/// The windows LIOR and LIAQ and their commands.
void register_order_lists();
