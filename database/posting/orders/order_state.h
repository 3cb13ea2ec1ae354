// How far an order is fulfilled, as its rows tell: the marks of each row from its quantities, and the flags and the
// state word of the head from the marks of its rows. The movements and documents that fulfil orders, the order check
// and the order windows all use them.
#pragma once

#include "database/errors.h"
#include "database/types.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"

#include <map>
#include <span>

struct CompanyRules;

namespace db {

/// A row is fulfilled once delivered and not deliverable reach the ordered quantity (a row of no quantity at once),
/// else partly fulfilled while something was delivered. The other marks stay.
OrderRowFlags row_state_from_quantities(OrderRowFlags flags, const Quantity& ordered, const Quantity& delivered,
                                        const Quantity& not_deliverable);

/// What is still to deliver of a row, never below zero.
Quantity open_quantity(const Quantity& ordered, const Quantity& delivered, const Quantity& not_deliverable);

/// A descriptive row (a code that begins with '#') delivers nothing and does not hold up the order's state.
bool is_descriptive_row(const Text<16>& article);

/// The head's flags from the marks of the rows that deliver goods: fulfilled when each is fulfilled or done, else
/// partly fulfilled when one is fulfilled or partly; an order without such rows is neither. The confirmation stays.
OrderStateFlags order_state_from_rows(OrderStateFlags flags, std::span<const OrderRowFlags> rows);

/// The state word that goes with the flags: not confirmed, confirmed, partly or wholly fulfilled.
OrderStatus order_status_of(OrderStateFlags flags);

/// By article code: the change of the quantity committed to customers (article offset 994) and of the one on order
/// from suppliers (1000).
struct OrderedQuantityChange {
    Quantity committed;
    Quantity on_order;
};
using OrderedQuantityChanges = std::map<Text<16>, OrderedQuantityChange>;

/// target += operand at the company's quantity decimals; a sum that does not fit is refused.
ErrorCode add_ordered_quantity(const CompanyRules& rules, const Quantity& operand, Quantity& target);

/// Moves the articles' committed and on-order quantities, each article read once and written once, in the order of
/// their ids. Kits and linked articles keep no quantities of their own, and a code that names no article moves nothing.
ErrorCode move_ordered_quantities(const CompanyRules& rules, OrderedQuantityChanges& changes);

/// The head's flags and state word from its rows, as they are in memory. An order none of whose rows orders a quantity
/// is neither fulfilled nor partly.
void set_state_from_rows(DBORRecord& head, std::span<const DBRORow> rows);
void set_state_from_rows(DBAQRecord& head, std::span<const DBRARow> rows);

/// Reads the order and its rows again and writes back the head with the flags and the state word that its rows give.
ErrorCode update_dbor_state_from_rows(RecordId order);
ErrorCode update_dbaq_state_from_rows(RecordId order);

} // namespace db
