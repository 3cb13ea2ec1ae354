// The rows page of the orders from customers and the row detail beside it: what the other parts of the window call of
// them, and their installation into the window's parts.
#pragma once

#include "app/orders/customer/customer_order_state.h"

#include <optional>

/// Installs the procedures of the rows page and of the row detail into the window's parts; called when the orders
/// register.
void register_customer_order_rows();

// The rows page (customer_order_rows.cpp)

/// Where the company charges transport by the articles or by brackets, ORST of the head from the rows, and the head's
/// expenses summed again.
void compute_order_transport_expenses(CustomerOrderWindowState& state);
/// The transport that the rows give: each article's charge for the quantity (by the articles), or the bracket that
/// the rows' amounts reach (by brackets); none for the company's other ways.
std::optional<AmountPair> sum_order_rows_transport_base(const CustomerOrderWindowState& state);
/// The customer edition's check of the rows' costs: msg::row_without_reference_cost when a row with a VAT code and a
/// price has no reference cost.
ErrorCode check_order_rows_reference_cost(const CustomerOrderWindowState& state);
/// The checks of the whole order before a save: the rows' costs in the customer edition, the database's check of
/// the order as it would be stored, then rows without quantity or price (warnings) and no rows; where the company
/// confirms orders as they are accepted, the number.
ErrorCode check_customer_order_before_save(CustomerOrderWindowState& state);

// The row detail (customer_order_detail.cpp)

/// Installs the procedure of the detail page and its display of a row; called by register_customer_order_rows.
void register_customer_order_detail();

/// Whether a field of the detail page may be typed into: the agreement of a row is kept once the order has delivered
/// goods (msg::received_order_row_locked).
ErrorCode check_order_row_detail_editable(const CustomerOrderWindowState& state, FourCharCode field);
