// Filling the open stock movement from an order: a load from a supplier order, an unload or transfer from a customer
// order, with the order link kept in each row.
#pragma once

#include "framework/runtime/error.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmv.h"

#include <cstdint>
#include <span>

struct ArchiveDesc;
struct FulfilmentEntry;
struct MovementWindowState;

/// From the order of that number (by key 1, or the progressive number when the company says so): the head, then a
/// row for each order row still to deliver. 0, or the message of what refused the order or its rows
/// (field_answer::refused when the database has shown the failure of its engine itself).
ErrorCode fill_movement_from_order(MovementWindowState& state, std::int32_t number);

/// The order that a movement of that type is filled from: a supplier's for a load, else a customer's. Only one of the
/// heads is read.
struct OrderToFill {
    bool is_supplier = false;
    DBORRecord customer{};
    DBAQRecord supplier{};
};

/// Finds the order by the number typed, in place of an unconfirmed one another of its progressive number that is
/// confirmed and still open, when the company recalls orders so; order_not_found, order_not_confirmed or
/// order_already_fulfilled when there is none to fill from.
ErrorCode find_order_to_fill(MovementType type, std::int32_t number, OrderToFill& order);

/// The fulfilment window hands over its list and the line chosen: the head from the customer's order of that line
/// when the causal suits the movement, then the rows and quantities that the line gives, within the stock as
/// add_customer_order_rows limits it; the lines of the rows added take what the movement took of them.
ErrorCode fill_movement_from_fulfilment(MovementWindowState& state, std::span<FulfilmentEntry> list,
                                        std::size_t chosen);

/// A row of the movement for each row of the order with something left to deliver, in the first free entries of the
/// store; the rows added, or the failure to read the order's rows. A customer's order gives no more than the stock of
/// its title when the company checks it.
ErrorCode add_customer_order_rows(MovementWindowState& state, const DBORRecord& order, DayNumber movement_date);
ErrorCode add_supplier_order_rows(MovementWindowState& state, const DBAQRecord& order, DayNumber movement_date);

/// What the movement's rows hold already of the article, up to the first blank row, in the article's own unit.
Quantity sum_article_quantity_in_rows(ArchiveDesc& archive, const Text<16>& article);
