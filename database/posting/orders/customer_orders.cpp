#include "database/posting/orders/customer_orders.h"

#include "database/database.h"
#include "database/posting/orders/order_rows.h"
#include "database/posting/rules.h"
#include "records/core/syst.h"
#include "records/orders/dbor.h"

namespace db {

namespace {

using WholeOrder = WithRows<DBORRecord>;

ErrorCode check_customer_order(const RuleContext& context, const WholeOrder* old, const WholeOrder& now) {
    return check_order_links(context, customer_orders, old, now);
}

ErrorCode prepare_customer_order(const RuleContext& context, const WholeOrder* old, WholeOrder& now) {
    return prepare_order_rows(context, customer_orders, old, now);
}

/// The company remembers the progressive number and the date of the order confirmed last.
ErrorCode note_confirmed_order(const RuleContext& context, const WholeOrder* old, const WholeOrder* now) {
    if (!now || !has(now->record.state.get(), OrderStateFlags::Confirmed) || now->record.progressive.get() == 0)
        return ok;
    if (old && has(old->record.state.get(), OrderStateFlags::Confirmed) &&
        old->record.progressive == now->record.progressive)
        return ok;
    return modify<SystemStatus>(context.company, [&](SystemStatus& status) {
        status.last_customer_order_progressive = now->record.progressive;
        status.last_customer_order_date = now->record.date;
    });
}

/// The committed quantities of the articles follow the order's confirmed rows; the customer's exposure does not.
ErrorCode post_customer_order(const RuleContext& context, const WholeOrder* old, const WholeOrder* now) {
    TRY(post_order_rows(context, customer_orders, old, now));
    return note_confirmed_order(context, old, now);
}

ErrorCode keep_customer_order_with_movements(const RuleContext&, const WholeOrder& stored) {
    return keep_order_with_movements(customer_orders, stored);
}

} // namespace

/// A raw deletion (QRMKillArchFromRecID) takes the order and its rows away and posts nothing, for repairs.
void add_customer_order_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Orders);
    rules.check(check_customer_order);
    rules.prepare(prepare_customer_order);
    rules.post(post_customer_order);
    rules.may_delete(keep_customer_order_with_movements);
}

} // namespace db
