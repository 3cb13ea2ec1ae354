/*
 * Scans one customer's orders, has the rules turn the rows of each accepted order into list lines,
 * and sorts the lines once at the end. Rules, deposit classes and the year index are read before
 * the scan and serve all the orders. A failure to read discards the partial list.
 */
#include "app/orders/fulfilment/fulfilment_list.h"

#include "app/archives/articles.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/scan.h"
#include "records/rules/company_rules.h"

namespace {

Warehouse exit_warehouse(const DBORRecord& order) {
    return order.exit_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(order.exit_warehouse.view());
}

} // namespace

ErrorOr<std::vector<FulfilmentEntry>> build_fulfilment_list(const Text<6>& customer, std::int32_t skipped) {
    const CompanyRules rules = company_rules();
    DepositTitleTable titles{};
    load_deposit_titles(titles);
    const DepositClasses classes = classes_of(titles);
    const int year = session().fiscal_year == FiscalYear::Previous ? 1 : 0;
    const bool customer_edition = is_customer_edition();
    // Handed to order_fulfilment_lines as a callback, so the rules ask for an article without
    // reading the database themselves. An article not found gives nullopt and does not stop the
    // list.
    const FulfilmentArticleLookup article = [&](const DBORRecord& order,
                                                const DBRORow& row) -> std::optional<FulfilmentArticle> {
        DBMGRecord found;
        if (db::value_or_reported(db::find(found, exit_warehouse(order), ArticleKey::by_code, row.article)) == 0)
            return std::nullopt;
        return FulfilmentArticle{.code = customer_edition ? found.alternative_code : Text<16>(),
                                 .available = fulfilment_availability(rules, classes, found, year, order.exit_deposit)};
    };
    std::vector<FulfilmentEntry> list;
    db::Scan<DBORRecord> orders(CustomerOrderKey::by_customer, customer);
    std::vector<DBRORow> rows;
    for (const DBORRecord& order : orders) {
        if (!order_offered_for_fulfilment(order, skipped))
            continue;
        rows.clear();
        TRY(db::read_rows(rows, order.head.number.get()));
        std::vector<FulfilmentEntry> lines = order_fulfilment_lines(rules, order, rows, article);
        list.insert(list.end(), lines.begin(), lines.end());
    }
    // The loop ends alike after the last order and after a failed read; the status tells them
    // apart.
    TRY(orders.status());
    sort_fulfilment_list(list);
    return list;
}
