#include "database/posting/orders/supplier_orders.h"

#include "database/database.h"
#include "database/posting/orders/order_rows.h"
#include "database/posting/rules.h"
#include "records/core/syst.h"
#include "records/orders/dbaq.h"

namespace db {

namespace {

using WholeOrder = WithRows<DBAQRecord>;

ErrorCode check_supplier_order(const RuleContext& context, const WholeOrder* old, const WholeOrder& now) {
    return check_order_links(context, supplier_orders, old, now);
}

ErrorCode prepare_supplier_order(const RuleContext& context, const WholeOrder* old, WholeOrder& now) {
    return prepare_order_rows(context, supplier_orders, old, now);
}

/// The company remembers the progressive number and the date of the order confirmed last.
ErrorCode note_confirmed_order(const RuleContext& context, const WholeOrder* old, const WholeOrder* now) {
    if (!now || !has(now->record.state.get(), OrderStateFlags::Confirmed) || now->record.progressive.get() == 0)
        return ok;
    if (old && has(old->record.state.get(), OrderStateFlags::Confirmed) &&
        old->record.progressive == now->record.progressive)
        return ok;
    return modify<SystemStatus>(context.company, [&](SystemStatus& status) {
        status.last_supplier_order_progressive = now->record.progressive;
        status.last_supplier_order_date = now->record.date;
    });
}

ErrorCode post_supplier_order(const RuleContext& context, const WholeOrder* old, const WholeOrder* now) {
    TRY(post_order_rows(context, supplier_orders, old, now));
    return note_confirmed_order(context, old, now);
}

ErrorCode keep_supplier_order_with_loads(const RuleContext&, const WholeOrder& stored) {
    return keep_order_with_movements(supplier_orders, stored);
}

} // namespace

/// A raw deletion (QRMKillArchFromRecID) takes the order and its rows away and posts nothing, for repairs.
void add_supplier_order_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Orders);
    rules.check(check_supplier_order);
    rules.prepare(prepare_supplier_order);
    rules.post(post_supplier_order);
    rules.may_delete(keep_supplier_order_with_loads);
}

} // namespace db
