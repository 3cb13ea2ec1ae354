/*
 * Each setter moves a function into its slot of one struct kept in the program registry, and the
 * last function hands that struct out read-only. A slot never set holds an empty std::function, so
 * a caller tests it first; setting a slot again replaces the earlier function.
 */
#include "app/orders/supplier/supplier_order_hooks.h"

#include "framework/runtime/program_registry.h"

namespace {

/// The hooks belong to the program's registry, filled before anyone logs in.
SupplierOrderHooks& hooks_to_fill() {
    return program_registry().to_fill<SupplierOrderHooks>("a supplier order window's hook");
}

} // namespace

void set_supplier_order_print(SupplierOrderPrint print) { hooks_to_fill().print = std::move(print); }
void set_supplier_order_sending(SupplierOrderSending sending) { hooks_to_fill().sending = std::move(sending); }
void set_supplier_availability_check(SupplierAvailabilityCheck check) {
    hooks_to_fill().availability = std::move(check);
}

void set_supplier_order_situation(SupplierOrderSituation situation) {
    hooks_to_fill().situation = std::move(situation);
}

const SupplierOrderHooks& supplier_order_hooks() { return program_registry().part<SupplierOrderHooks>(); }
