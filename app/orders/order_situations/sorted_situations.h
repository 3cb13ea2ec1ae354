// The situations whose order is no row key's, by delivery date and by destination: the rows are chosen in a first
// pass, sorted, and read again one by one to print.
#pragma once

#include "app/orders/order_situations/order_situations.h"

PrintOutcome print_customer_situation_by_delivery_date(const OrderSituationSelection& selection, ByteView conditions,
                                                       const std::string& tab_separated_file);
PrintOutcome print_supplier_situation_by_delivery_date(const OrderSituationSelection& selection, ByteView conditions,
                                                       const std::string& tab_separated_file);
PrintOutcome print_customer_situation_by_destination(const OrderSituationSelection& selection, ByteView conditions,
                                                     const std::string& tab_separated_file);
