// The delivery day that a customer order's row is proposed from the article's availability: today when the free stock
// covers it, else the expected day of the supplier-order row whose arrival, in order of the days, covers it; and the
// text of the trace that tells how the day was found.
#pragma once

#include "records/orders/dbaq.h"
#include "records/rules/company_rules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// A supplier-order row that still has goods to receive, as the delivery day counts on them.
struct SupplierDelivery {
    DayNumber due;          ///< its expected delivery day
    std::int32_t order = 0; ///< the supplier order's internal number
    std::int16_t row = 0;   ///< the row's number
    Quantity to_receive;    ///< ordered less received less not deliverable

    friend bool operator==(const SupplierDelivery&, const SupplierDelivery&) = default;
};

/// What the row still awaits, for a row that counts in the article's on-order quantity and is not yet received in
/// full; nullopt for a row without quantity, one that does not count or is received, or one with nothing left.
std::optional<SupplierDelivery> open_supplier_delivery(const CompanyRules& rules, const DBRARow& row);

/// In order of their expected day, and of the supplier order for the same day.
void sort_supplier_deliveries(std::vector<SupplierDelivery>& deliveries);

/// The figures of the customer order's row that the day is found from.
struct DeliveryFigures {
    Quantity stock;              ///< of the article, as the row shows it
    Quantity on_customer_orders; ///< as the article holds it
    Quantity quantity;           ///< of the row
};

struct DeliveryProposal {
    DayNumber day;     ///< none when neither the stock nor the supplier rows cover the row
    std::string trace; ///< its lines, each ending in CR LF
};

/// Today when the free stock (stock less what customers have ordered) covers the row's quantity; otherwise the
/// supplier rows that `open_rows` gives are added to the free stock in order of their days, and the day of the one
/// that makes it cover the row is taken. `open_rows` is asked only when the stock falls short.
DeliveryProposal propose_delivery_day(const CompanyRules& rules, DayNumber today, const DeliveryFigures& figures,
                                      const std::function<std::vector<SupplierDelivery>()>& open_rows);

/// The name of the trace of a proposal made at that moment: "startex", the time as six digits, the date as six.
std::string delivery_trace_name(DayNumber day, std::uint32_t time_of_day);
