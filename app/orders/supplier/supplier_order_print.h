// The print of an order to a supplier, fit to send: the page header and footer carry the firm, the order, the
// supplier, the invoicing and delivery addresses, the terms and the banks; each printed row is one band; the footer of
// a copy's last page carries the totals. Each copy is on pages of its own. The order window prints the order it shows
// and the order list prints the orders it chose, both from the stored records.
//
//     SupplierOrderPrintJob print(type);
//     if (!print.started())
//         return print.outcome();
//     const ErrorCode printed = print_supplier_order(print, {.head = head, .rows = rows, .number = number},
//                                                   type.copies.get());
//     const PrintOutcome outcome = print.finish();   // only Completed lets the order be confirmed
#pragma once

#include "app/orders/order_print.h"
#include "app/print/print_front.h"
#include "records/orders/dbaq.h"
#include "records/rules/order_totals.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>
#include <vector>

/// The report code of the order prints: the print dialog is set up with it.
inline constexpr FourCharCode supplier_order_print_report = "PRAQ"_cc;

/// The print dialog for one type's orders (its printer class), the type's layout or that of its kind, and one job.
class SupplierOrderPrintJob : public OrderPrintJob {
public:
    SupplierOrderPrintJob(const TBTDRecord& type, Options options);
    explicit SupplierOrderPrintJob(const TBTDRecord& type) : SupplierOrderPrintJob(type, Options{}) {}
    /// For a print of orders of several types on one layout, as the order list's forms are.
    explicit SupplierOrderPrintJob(const ReportRequest& request) : OrderPrintJob(request) {}
};

/// One order to print with its stored rows in order.
struct SupplierOrderToPrint {
    const DBAQRecord& head;
    std::span<const DBRARow> rows;
    /// Printed in place of the order's own progressive number when not 0: the number about to be given.
    std::int32_t number = 0;
};

/// A row's amounts as the print shows them: price times quantity, the row's discount, and the net with the increase.
struct SupplierOrderRowAmounts {
    AmountPair gross;
    AmountPair discount;
    AmountPair net;
};

/// What the order comes to: each row's amounts, and the order's figures as its window shows them.
struct SupplierOrderTotals {
    std::vector<SupplierOrderRowAmounts> rows; ///< one for each row of the order
    OrderFigures figures;
};

/// The figures of a stored order from its rows, its head's global discount and charges, the charges on the VAT line
/// that the company's settings choose. Fails as compute_order_vat_summary does: a ninth VAT code, an amount that
/// overflows.
ErrorOr<SupplierOrderTotals> supplier_order_totals(const DBAQRecord& head, std::span<const DBRARow> rows);

/// The rows of equal article, description, unit, price and discount, as the company may ask the print to join them:
/// one row for each, in the order of their first appearance, with the quantities and the amounts added up.
using GroupedOrderRow = PrintedOrderRow<DBRARow, SupplierOrderRowAmounts>;
std::vector<GroupedOrderRow> group_supplier_order_rows(std::span<const DBRARow> rows,
                                                       std::span<const SupplierOrderRowAmounts> amounts);

/// Each copy on its own pages (a count outside 1..99 prints one). 0, or ER_PRINT_CANCELLED when any copy was
/// cancelled; another failure is the order's (its figures cannot be made), told by the caller.
ErrorCode print_supplier_order(SupplierOrderPrintJob& print, const SupplierOrderToPrint& order, int copies);

/// One copy of the order (`copy` of `copies`) on the page the job has open.
ErrorCode print_supplier_order_copy(SupplierOrderPrintJob& print, const SupplierOrderToPrint& order, int copy,
                                    int copies);
