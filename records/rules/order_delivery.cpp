/*
 * Works out when a customer order's row can be delivered by keeping a running cover: free stock
 * first, then supplier arrivals added one at a time until the row's quantity is reached.
 * Supplier-order rows are first reduced to a day and a remaining quantity, and rows that can bring
 * nothing are dropped. The proposal gets such entries from a callback, sorts them itself and
 * writes each step to the trace as it goes, so the callback may give them in any order.
 */
#include "records/rules/order_delivery.h"

#include "framework/runtime/text_format.h"
#include "records/rules/amounts.h"
#include "records/rules/order_rows.h"

#include <algorithm>

std::optional<SupplierDelivery> open_supplier_delivery(const CompanyRules& rules, const DBRARow& row) {
    if (row.quantity.is_zero())
        return std::nullopt;
    // Only a confirmed order's rows are counted on order; a received one brings nothing more.
    const OrderRowFlags flags = row.flags.get();
    if (!has(flags, OrderRowFlags::Counted) || has(flags, OrderRowFlags::Fulfilled))
        return std::nullopt;
    // The remainder stops at zero, so a row ordered at 10 and received at 12 ends as nothing to
    // wait for, not as -2.
    const Quantity left = quantity_to_receive(rules, row.quantity, row.delivered, row.not_deliverable);
    if (left.is_zero())
        return std::nullopt;
    return SupplierDelivery{
        .due = row.expected_delivery, .order = row.head.master.get(), .row = row.head.number.get(), .to_receive = left};
}

void sort_supplier_deliveries(std::vector<SupplierDelivery>& deliveries) {
    // Row numbers are not compared: the stable sort keeps rows of the same day and order in the
    // sequence they came in.
    std::ranges::stable_sort(deliveries, [](const SupplierDelivery& a, const SupplierDelivery& b) {
        if (a.due != b.due)
            return a.due < b.due;
        return a.order < b.order;
    });
}

namespace {

void add_line(std::string& trace, std::string_view line) {
    trace += line;
    trace += "\r\n";
}

} // namespace

DeliveryProposal propose_delivery_day(const CompanyRules& rules, DayNumber today, const DeliveryFigures& figures,
                                      const std::function<std::vector<SupplierDelivery>()>& open_rows) {
    DeliveryProposal proposal;
    // The cover may start below zero: stock 5 with 8 on customer orders gives -3, so a row of 4
    // needs arrivals of 7.
    Quantity cover = figures.stock;
    subtract_quantity(rules, figures.on_customer_orders, cover);
    add_line(proposal.trace, "qta disponibile " + DNToText(figures.stock));
    add_line(proposal.trace, "qta ordinata da clienti " + DNToText(figures.on_customer_orders));
    add_line(proposal.trace, "qta riga ordine in esame " + DNToText(figures.quantity));
    add_line(proposal.trace, "-------");
    add_line(proposal.trace, "qta_rimanente " + DNToText(cover));
    if (DNCompare(cover, figures.quantity) >= 0) {
        proposal.day = today;
        return proposal;
    }
    // An empty function counts as no supplier rows; the day then stays unset while the trace still
    // holds the opening figures.
    std::vector<SupplierDelivery> deliveries = open_rows ? open_rows() : std::vector<SupplierDelivery>{};
    sort_supplier_deliveries(deliveries);
    for (const SupplierDelivery& delivery : deliveries) {
        add_quantity(rules, delivery.to_receive, cover);
        add_line(proposal.trace, TXFormat("nr int. %d riga %d qta %s data prev. cons. %#D rimanente %s", delivery.order,
                                          delivery.row, DNToText(delivery.to_receive), delivery.due, DNToText(cover)));
        if (DNCompare(cover, figures.quantity) >= 0) {
            proposal.day = delivery.due;
            break;
        }
    }
    return proposal;
}

std::string delivery_trace_name(DayNumber day, std::uint32_t time_of_day) {
    return TXFormat("startex%#+T%#D.txt", time_of_day, day);
}
