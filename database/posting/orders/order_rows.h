// What the rules of both kinds of order share: how a store of an order keeps its rows tied to the stock movements
// that fulfil them, the rows' received quantities and marks, the head's state, and the articles' ordered quantities.
// The functions are templates on the order's head, instantiated in order_rows.cpp for each kind that has rules.
#pragma once

#include "database/posting/orders/order_rows_at_load.h"
#include "database/posting/rules.h"
#include "records/rules/movement_orders.h"

#include <cstdint>
#include <optional>

namespace db {

/// What tells the orders of one kind apart in the links of the movement rows.
struct OrderKind {
    std::int32_t link_bit; ///< added to the order's number in a movement row's link
    bool is_supplier;      ///< its open rows count in the articles' quantity on order, else in the committed one
};

inline constexpr OrderKind supplier_orders{supplier_order_bit, true};
inline constexpr OrderKind customer_orders{0, false};

/// The rows' numbers at load that a request carries, or none when it carries none.
std::optional<OrderRowsAtLoad> carried_rows_at_load(const RuleContext& context);

/// Refuses an update that drops a row which movements fulfil, or gives it another article; and a received quantity
/// that no longer fits its field.
template <class Head>
ErrorCode check_order_links(const RuleContext& context, OrderKind kind, const WithRows<Head>* old,
                            const WithRows<Head>& now);

/// Completes the rows of an order about to be stored: each one's received quantity from the movements that name it
/// (followed to its new number) and from what it received otherwise, its marks, and the head's state. The
/// confirmation comes from the request, and a stored one stays.
template <class Head>
ErrorCode prepare_order_rows(const RuleContext& context, OrderKind kind, const WithRows<Head>* old,
                             WithRows<Head>& now);

/// After a store or a deletion: points the movements' links at the rows' new numbers, and moves the articles'
/// ordered quantities by what the order's confirmed rows have left to deliver, before and after.
template <class Head>
ErrorCode post_order_rows(const RuleContext& context, OrderKind kind, const WithRows<Head>* old,
                          const WithRows<Head>* now);

/// An order that movements have fulfilled stays while they name it.
template <class Head>
ErrorCode keep_order_with_movements(OrderKind kind, const WithRows<Head>& stored);

} // namespace db
