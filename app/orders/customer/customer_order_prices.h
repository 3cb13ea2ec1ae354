// What a row of an order from a customer takes from its article when its code is typed or a kit is expanded: the
// price and discount, the reference cost, the agent and commissions, the VAT, the costs, the stock figures, the
// minimum sale and the packaging; and what the window works out of its rows' amounts: each row's cost and margin,
// the order's packages and weight.
#pragma once

#include "app/orders/customer/customer_order_state.h"
#include "records/warehouse/dbmg.h"

struct CustomerOrderParts;

/// Installs the prices, commissions and totals into the window's parts; called when the orders register.
void register_customer_order_pricing();
/// The commissions' part of it.
void register_customer_order_commissions(CustomerOrderParts& parts);

// Row defaults from articles (customer_order_prices.cpp)

/// The row of the page from its article: its code, description and unit, no quantity; the price and discount from
/// the sale price, a running promotion, the order's price list, the customer's discount class and the order's
/// framework agreement, in that order; the entry's agreement and reference cost; the head's delivery date; nothing
/// delivered. An agreement without a row for the article is told, and the row leaves it.
void fill_order_row_from_article(CustomerOrderWindowState& state, const DBMGRecord& article,
                                 CustomerOrderRowEntry& entry);
/// The rest of the row's entry from its article: description, agent, counter-account, the two codes kept with the
/// row, VAT code and rate, increase, costs, commissions, amounts, stock figures, minimum sale, weight and packages;
/// in use, with a VAT code when it has one; then its availability.
void fill_order_row_entry_from_article(CustomerOrderWindowState& state, const DBMGRecord& article, RecordId article_id,
                                       int row);
/// The article's reference cost, by the stock of the selected year where its supplier gives none.
AmountPair get_article_reference_cost(const DBMGRecord& article);
/// Below the article's minimum sale the user may take the minimum ("Correggi") or keep what was typed; the row is
/// drawn again when it changed.
void check_order_row_minimum_quantity(CustomerOrderWindowState& state, int row);
/// The number (1 to 100) of the first row other than `current` (from 0) whose code is `code`; 0 when there is none.
int find_order_row_by_article(const CustomerOrderWindowState& state, int current, const Text<16>& code);

// Amounts and totals (customer_order_totals.cpp)

/// RORT and MARG of the detail page: the entry's reference cost for its quantity, and the margin on its net amount.
void show_order_row_cost_and_margin(CustomerOrderWindowState& state, const CustomerOrderRowEntry& entry);
/// ORNC and ORPS of the head from the rows, where the company works them out; a figure that does not fit its field
/// leaves the field as it was and is told.
void compute_order_packages_and_weight(CustomerOrderWindowState& state);
