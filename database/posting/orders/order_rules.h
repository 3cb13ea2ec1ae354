// The rules of an order of either kind, as a template on what tells the kind apart: its rows tied to the movements
// that fulfil them (order_rows.h), and the company's note of the order confirmed last. Included only by the file that
// registers the rules of one kind.
#pragma once

#include "database/database.h"
#include "database/posting/orders/order_rows.h"
#include "database/posting/rules.h"
#include "records/core/syst.h"

#include <utility>

namespace db {

/// `Kind` gives the order's head as `Head`, its `OrderKind` as `kind`, and `note_confirmed(status, head)`, which
/// writes the progressive number and the date of a newly confirmed order where the company keeps them.
template <class Kind>
struct OrderRules {
    using WholeOrder = WithRows<typename Kind::Head>;
    using StateFlags = decltype(std::declval<typename Kind::Head>().state.get());

    static ErrorCode check(const RuleContext& context, const WholeOrder* old, const WholeOrder& now) {
        return check_order_links(context, Kind::kind, old, now);
    }

    static ErrorCode prepare(const RuleContext& context, const WholeOrder* old, WholeOrder& now) {
        return prepare_order_rows(context, Kind::kind, old, now);
    }

    /// The company remembers the progressive number and the date of the order confirmed last.
    static ErrorCode note_confirmed_order(const RuleContext& context, const WholeOrder* old, const WholeOrder* now) {
        if (!now || !has(now->record.state.get(), StateFlags::Confirmed) || now->record.progressive.get() == 0)
            return ok;
        if (old && has(old->record.state.get(), StateFlags::Confirmed) &&
            old->record.progressive == now->record.progressive)
            return ok;
        return modify<SystemStatus>(context.company,
                                    [&](SystemStatus& status) { Kind::note_confirmed(status, now->record); });
    }

    static ErrorCode post(const RuleContext& context, const WholeOrder* old, const WholeOrder* now) {
        TRY(post_order_rows(context, Kind::kind, old, now));
        return note_confirmed_order(context, old, now);
    }

    static ErrorCode keep_with_movements(const RuleContext&, const WholeOrder& stored) {
        return keep_order_with_movements(Kind::kind, stored);
    }
};

/// A raw deletion (QRMKillArchFromRecID) takes the order and its rows away and posts nothing, for repairs.
template <class Kind>
void add_order_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Orders);
    rules.check(&OrderRules<Kind>::check);
    rules.prepare(&OrderRules<Kind>::prepare);
    rules.post(&OrderRules<Kind>::post);
    rules.may_delete(&OrderRules<Kind>::keep_with_movements);
}

} // namespace db
