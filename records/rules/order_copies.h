// What a copy of an order to a supplier keeps of its rows: a copy orders again, from nothing received; a copy of
// the rest orders only what is still to receive.
#pragma once

#include "records/orders/dbaq.h"
#include "records/rules/company_rules.h"

#include <span>
#include <vector>

/// What a row still waits for: ordered less received less not deliverable, never below zero.
Quantity still_to_receive(const CompanyRules& rules, const DBRARow& row);

/// The rows of a copy, in their order, with nothing received, written off or counted. With `residual` each row of
/// goods orders what it still waits for, and one that waits for nothing is left out; text rows stay.
std::vector<DBRARow> copied_order_rows(const CompanyRules& rules, std::span<const DBRARow> rows, bool residual);
