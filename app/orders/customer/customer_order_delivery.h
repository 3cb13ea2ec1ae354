// The delivery day that a row of a customer order is proposed from its article's stock and the supplier orders that
// will bring more of it.
#pragma once

#include "records/rules/order_delivery.h"

#include <vector>

/// The supplier-order rows of the article that still have goods to receive, appended; their count, 0 also when they
/// cannot be read.
int collect_open_supplier_order_rows(const Text<16>& code, std::vector<SupplierDelivery>& deliveries);

/// Today when the stock that the row shows, less what customers have ordered of the article, covers the quantity;
/// else the expected day of the supplier row that covers it; none otherwise. Writes the trace of the figures in the
/// program folder.
DayNumber compute_order_row_delivery_date(const Text<16>& code, const Quantity& quantity, const Quantity& stock,
                                          const Quantity& on_customer_orders);
