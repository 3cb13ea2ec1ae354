/*
 * Brings the warehouse into the program in two steps. The first puts a program registry in use and
 * runs one registration after another, most of which take no argument. The second passes a
 * procedure table on to the warehouse windows that have procedures to add. Neither function
 * returns a result.
 */
#include "app/warehouse/warehouse.h"

#include "app/warehouse/articles/active_list.h"
#include "app/warehouse/articles/active_supplier.h"
#include "app/warehouse/discounts/class_search.h"
#include "app/warehouse/flatfiles/partner_files.h"
#include "app/warehouse/inventory/inventory_windows.h"
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/prints/article_label_hooks.h"
#include "app/warehouse/prints/movement_list.h"
#include "app/warehouse/reports/stock_reports.h"
#include "app/warehouse/shop/shop_prints.h"
#include "app/warehouse/utilities/code_change.h"
#include "app/warehouse/utilities/prices.h"
#include "app/warehouse/utilities/resets.h"
#include "app/warehouse/utilities/rotation.h"
#include "app/warehouse/utilities/stock_check.h"
#include "app/warehouse/utilities/take_over.h"
#include "framework/runtime/program_registry.h"
#include "resources/warehouse/declared_handlers.h"

void register_warehouse(ProgramRegistry& registry) {
    // Lives to the end of the function: the registrations below that take no registry run while
    // this one is in use, so they must stay inside its scope.
    const UseProgramRegistry filling(registry);
    // The archives' handlers, which their declarations in resources/warehouse/ name.
    declared::register_warehouse_handlers(registry);
    register_warehouse_prints();
    register_inventory_windows();
    register_article_labels();
    register_stock_reports();
    register_partner_files();
    register_stock_check();
    register_stock_takeover();
    register_warehouse_resets();
    register_rotation_index();
    register_shop_prints();
    register_price_utilities();
    register_code_change();
}

// The table travels as an argument, so nothing has to be put in use first, unlike in the
// registration above.
void add_warehouse_procedures(ProcedureTable& procedures) {
    add_active_supplier_procedures(procedures);
    add_active_list_procedures(procedures);
    add_class_search_procedures(procedures);
    add_lot_dialog_procedures(procedures);
    add_inventory_procedures(procedures);
}
