// What the window of the orders to suppliers asks of the parts that print and send an order, check its availability
// at the supplier and list the movements that received it. Until a part installs its hook, its button stays dimmed.
#pragma once

#include "app/shell/archive_desc.h"

#include <cstdint>
#include <functional>

/// Prints the order shown, numbering it first when it is not confirmed ("Stampa").
using SupplierOrderPrint = std::function<void(ArchiveDesc& orders)>;
/// The order's files and transmissions of the customer edition: "OL", and "Stampa" with Ctrl.
using SupplierOrderSending = std::function<void(ArchiveDesc& orders, bool from_print_button)>;
/// Asks the supplier what of the order's rows it has ("D.OL").
using SupplierAvailabilityCheck = std::function<void(ArchiveDesc& orders)>;
/// Prints the movements that received the order of that internal number ("Situazione").
using SupplierOrderSituation = std::function<void(ArchiveDesc& orders, std::int32_t order)>;

struct SupplierOrderHooks {
    SupplierOrderPrint print;
    SupplierOrderSending sending;
    SupplierAvailabilityCheck availability;
    SupplierOrderSituation situation;
};

/// Each installs its hook, at the registration of the part that provides it.
void set_supplier_order_print(SupplierOrderPrint print);
void set_supplier_order_sending(SupplierOrderSending sending);
void set_supplier_availability_check(SupplierAvailabilityCheck check);
void set_supplier_order_situation(SupplierOrderSituation situation);

/// What is installed now; the window asks before it lights a button, and again when it is pressed.
const SupplierOrderHooks& supplier_order_hooks();
