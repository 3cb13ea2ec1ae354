#include "database/posting/orders/order_purge.h"

#include "database/database.h"
#include "database/posting/orders/order_rows.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "resources/orders/order_rules.h"

#include <vector>

namespace db {

namespace {

/// The rows of `Row`'s archive that name the order by `link`, each written again without it. The ids are gathered
/// first: the write moves each row out of the key that finds them.
template <class Row>
ErrorCode clear_links(std::int32_t link) {
    std::vector<RecordId> linked;
    Scan<Row> rows(Row::Key::by_order, Int32(link));
    while (const Row* row = rows.next())
        if (row->order.get() == link)
            linked.push_back(rows.id());
    TRY(rows.status());
    for (const RecordId id : linked) {
        Row row;
        TRY(read(row, id));
        row.order = 0;
        row.order_row = 0;
        TRY(put(row, id));
    }
    return ok;
}

template <class Head>
ErrorCode purge(OrderKind kind, RecordId id, OrderPurgeResult& result) {
    result = {};
    const RecordLock lock(Head::archive_code, id);
    if (lock.status() == ER_RECORD_LOCKED) {
        result.outcome = OrderPurgeResult::Outcome::Locked;
        result.holder = lock.holder_name();
        return ok;
    }
    TRY(lock.status());
    Transaction transaction;
    Head head;
    const ErrorCode read_again = read(head, id);
    if (read_again == ER_NO_KEY)
        return ok;
    TRY(read_again);
    if (!has(head.state.get(), OrderStateFlags::Fulfilled))
        return ok;
    const std::int32_t link = head.head.number.get() | kind.link_bit;
    TRY(clear_links<DBRMRow>(link));
    TRY(clear_links<DBRIRow>(link));
    // Through the rules, so that the articles' committed and ordered quantities follow; with its links gone nothing
    // keeps it, and an order that could only be marked stays as it was.
    const ErrorCode deleted = remove<Head>(id);
    TRY(deleted);
    if (deleted == record_in_use)
        return msg::order_received_by_movements;
    TRY(transaction.commit());
    result.outcome = OrderPurgeResult::Outcome::Purged;
    return ok;
}

} // namespace

ErrorCode purge_fulfilled_order(OrderPurgeKind kind, RecordId id, OrderPurgeResult& result) {
    return kind == OrderPurgeKind::Customer ? purge<DBORRecord>(customer_orders, id, result)
                                            : purge<DBAQRecord>(supplier_orders, id, result);
}

} // namespace db
