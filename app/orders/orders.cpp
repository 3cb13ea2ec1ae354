/*
 * Puts the registrations of the orders' modules behind two calls. register_orders makes the given
 * registry the current one, adds the declared handlers, lets each module register itself and last
 * hands fulfilment its label printer. add_orders_procedures passes the procedure table on to the
 * modules that have procedures to add.
 */
#include "app/orders/orders.h"

#include "app/orders/alternative_codes.h"
#include "app/orders/article_situations/article_situations.h"
#include "app/orders/batch_fulfilment/batch_fulfilment.h"
#include "app/orders/customer/customer_order_kits.h"
#include "app/orders/customer/customer_order_prices.h"
#include "app/orders/customer/customer_order_print_job.h"
#include "app/orders/customer/customer_order_rows.h"
#include "app/orders/fulfilment/order_fulfilment.h"
#include "app/orders/order_check/order_check.h"
#include "app/orders/order_lists/order_list.h"
#include "app/orders/order_situations/order_situations.h"
#include "app/orders/order_statistics/order_statistics.h"
#include "app/orders/purchase_generation/purchase_generation.h"
#include "app/orders/stock_forecast/stock_forecast.h"
#include "app/orders/supplier/supplier_order_printing.h"
#include "app/orders/supplier/supplier_order_sending.h"
#include "app/warehouse/prints/article_labels.h"
#include "framework/runtime/program_registry.h"
#include "resources/orders/declared_handlers.h"

void register_orders(ProgramRegistry& registry) {
    // The register calls below take no registry, so they depend on this object having made it
    // current. It has to stay a named local declared first: a temporary would end before the next
    // statement.
    const UseProgramRegistry filling(registry);
    declared::register_orders_handlers(registry);
    register_alternative_codes();
    register_supplier_order_printing();
    register_supplier_order_sending();
    register_customer_order_print();
    register_customer_order_kits();
    register_customer_order_pricing();
    register_customer_order_rows();
    register_order_check();
    register_order_situations();
    register_order_fulfilment();
    register_purchase_generation();
    register_batch_fulfilment();
    register_stock_forecast();
    register_order_lists();
    register_article_situations();
    register_order_statistics_engine();
    // Fulfilment reaches the label print through this callback; its outcome is dropped here, so a
    // label that could not be printed is not told to the caller.
    set_fulfilment_label_printer([](const DBORRecord& order, const DBMGRecord& article, const Quantity& quantity) {
        (void)print_fulfilment_label(order, article, quantity);
    });
}

void add_orders_procedures(ProcedureTable& procedures) {
    add_alternative_codes_procedures(procedures);
    add_order_fulfilment_procedures(procedures);
    add_purchase_generation_procedures(procedures);
}
