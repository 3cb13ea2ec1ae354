// The print of a customer's order, the confirmation sent to the customer: the page header and footer carry the firm,
// the order, the customer, the place of delivery, the terms and the banks; each printed row is one band; the footer
// of a copy's last page carries the totals, and on layout ORX1 the VAT summary. Each copy is on pages of its own. The
// order window prints the order it shows and the order list the orders it chose, both from the stored records: the
// rows' amounts, reference costs included, are always worked out again from the stored rows.
//
//     CustomerOrderPrintJob print(type);
//     if (!print.started())
//         return print.outcome();
//     const ErrorCode printed = print_customer_order(print, {.head = head, .rows = rows, .number = number},
//                                                   type.copies.get());
//     const PrintOutcome outcome = print.finish();   // only Completed lets the order be confirmed
#pragma once

#include "app/orders/order_print.h"
#include "records/orders/dbor.h"
#include "records/rules/order_totals.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>
#include <vector>

/// The layout of the type's orders: ORX1 where the workstation asks for it, else the type's own or that of its kind.
FourCharCode customer_order_layout(const TBTDRecord& type);

/// The print dialog for one type's orders (its printer class), the layout, and one job.
class CustomerOrderPrintJob : public OrderPrintJob {
public:
    CustomerOrderPrintJob(const TBTDRecord& type, Options options);
    explicit CustomerOrderPrintJob(const TBTDRecord& type) : CustomerOrderPrintJob(type, Options{}) {}
    /// For a print of orders of several types on one layout, as the order list's forms are.
    explicit CustomerOrderPrintJob(const ReportRequest& request) : OrderPrintJob(request) {}
};

/// One order to print with its stored rows in order.
struct CustomerOrderToPrint {
    const DBORRecord& head;
    std::span<const DBRORow> rows;
    /// Printed in place of the order's own progressive number when not 0: the number about to be given.
    std::int32_t number = 0;
};

/// A row's amounts as the print shows them: price times quantity, the row's discount, the net with the increase, and
/// the reference cost of the quantity.
struct CustomerOrderRowAmounts {
    AmountPair gross;
    AmountPair discount;
    AmountPair net;
    AmountPair cost;
};

/// What the order comes to: each row's amounts, the order's figures, its reference cost and the margin on it.
struct CustomerOrderTotals {
    std::vector<CustomerOrderRowAmounts> rows; ///< one for each row of the order
    OrderFigures figures;
    AmountPair cost; ///< of the rows that count in the figures
    Percent margin;  ///< of the taxable over that cost, in the company's reference currency
};

/// The figures of a stored order from its rows, its head's global discount and its four charges, which go on the VAT
/// line that the company's settings choose. Fails as compute_order_vat_summary does: a ninth VAT code, an amount that
/// overflows.
ErrorOr<CustomerOrderTotals> customer_order_totals(const DBORRecord& head, std::span<const DBRORow> rows);

/// The rows of equal article, description, unit, price and discount, as the company may ask the print to join them:
/// one row for each, in the order of their first appearance, with the quantities and the amounts added up.
using GroupedCustomerOrderRow = PrintedOrderRow<DBRORow, CustomerOrderRowAmounts>;
std::vector<GroupedCustomerOrderRow> group_customer_order_rows(std::span<const DBRORow> rows,
                                                               std::span<const CustomerOrderRowAmounts> amounts);

/// Each copy on its own pages (a count outside 1..99 prints one). 0, or ER_PRINT_CANCELLED when any copy was
/// cancelled; another failure is the order's (its figures cannot be made), told by the caller.
ErrorCode print_customer_order(CustomerOrderPrintJob& print, const CustomerOrderToPrint& order, int copies);

/// One copy of the order (`copy` of `copies`) on the page the job has open.
ErrorCode print_customer_order_copy(CustomerOrderPrintJob& print, const CustomerOrderToPrint& order, int copy,
                                    int copies);
