// The numbers of an order from a customer: the internal number that the company's counter gives it, and the
// progressive number of its type, drawn only when the order is confirmed, by "Conferma" or after "Stampa". A number
// drawn for a save that fails stays with the window for the next try; one printed on an order that the user does not
// confirm goes back to the type, for the next order.
#include "app/archives/business_tables.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/order_numbering.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "resources/orders/supplier_orders.h"
#include "resources/sales/definitive_print.h"

std::int32_t next_order_internal_number() { return next_status_number(&SystemStatus::last_customer_order); }

void confirm_customer_order(CustomerOrderWindowState& state) {
    confirm_order_with_number<CustomerOrderSide>(state, order_head_form(state));
}

ErrorCode print_customer_order_with_number(ArchiveDesc& orders) {
    const CustomerOrderPrint& print = customer_order_parts().print;
    const ErrorCode result =
        print ? print_shown_order_numbered<CustomerOrderSide>(orders, customer_order_state(orders), print,
                                                              [](const TBTDRecord&) { return true; })
              : ok;
    if (result.failed())
        (void)show_message_by_code(result);
    return result;
}
