// The purge of fulfilled orders: a customer's order delivered by a delivery note and a supplier's order received by a
// load, both internal number 1, go one at a time with their links and leave the other kind's links, the open orders
// and the articles' quantities alone, so that the order check finds nothing after; an order still open, or held by
// another workstation, stays whole.
#include "app/orders/order_check/order_check.h"
#include "database/database.h"
#include "database/posting/orders/order_purge.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/database/support/customer_order_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <optional>

namespace {

using namespace customer_order_books;
namespace suppliers = supplier_order_books;

// Customer and supplier orders can share an internal number, so the order field of a movement row
// carries this extra bit for a supplier's order: supplier order 1 is stored there as 0x40000001.
constexpr std::int32_t supplier_link = 0x40000000;

// Reads the row from the database at each call, by its master's id and its number counted from 1,
// so a test sees what the purge wrote and not a copy taken earlier.
template <class Row>
Row row_at(RecordId master, int number) {
    Row row;
    must(db::required(
        db::find(row, Row::Key::by_master, static_cast<std::int32_t>(master), static_cast<std::int16_t>(number))));
    return row;
}

// A failed read of whatever cause counts as not stored, so false alone does not tell a deleted
// record from an unreadable one.
template <class Head>
bool is_stored(RecordId id) {
    Head head;
    return db::read(head, id).succeeded();
}

// A refusal is not an error: the call still succeeds for an order that is open or locked, and the
// reason comes back in the outcome, which each test checks for itself.
db::OrderPurgeResult purge(db::OrderPurgeKind kind, RecordId id) {
    db::OrderPurgeResult result;
    EXPECT_OK(db::purge_fulfilled_order(kind, id, result));
    return result;
}

// The orders are inserted before the note and the load because those name them by id. The customer
// order to be purged goes in ahead of the open one, so that it takes number 1, the same as the
// first supplier order.
class OrderPurge : public testing::Test {
protected:
    OrderPurge() {
        // The customer's order of VITE 10, delivered whole by a delivery note and its movement; an open order of
        // DADO 4; the supplier's order of BULL 6, received whole by a load.
        auto delivered_order = customer_order({order_row("VITE", 10)}, OrderStateFlags::Confirmed);
        customer_ = must(delivered_order.insert());
        auto note = delivery_note({delivered("VITE", 10, customer_, 1)});
        note_ = must(note.insert());
        auto open_order = customer_order({order_row("DADO", 4)}, OrderStateFlags::Confirmed);
        open_ = must(open_order.insert());
        auto purchase = suppliers::supplier_order({suppliers::order_row("BULL", 6)}, OrderStateFlags::Confirmed);
        supplier_ = must(purchase.insert());
        auto received = suppliers::load({suppliers::linked("BULL", 6, supplier_, 1)});
        load_ = must(received.insert());
        // Inserting the note gives back only the note's id, so the movement posted with it is
        // found through the master that the note's row carries.
        DBRIRow document_row = row_at<DBRIRow>(note_, 1);
        note_movement_ = must(db::required(db::find_id(StockMovementKey::by_document, document_row.head.master)));
    }

    TestDatabase database{books(), EngineKind::Sqlite, definition()};
    RecordId customer_ = 0, note_ = 0, note_movement_ = 0, open_ = 0, supplier_ = 0, load_ = 0;
};

TEST_F(OrderPurge, TakesEachFulfilledOrderWithItsLinksAndLeavesTheRestForTheOrderCheck) {
    // The equal numbers give the test its force: a purge that cleared links by number alone would
    // also clear the load's link to supplier order 1.
    ASSERT_EQ(customer_, 1);
    ASSERT_EQ(supplier_, 1) << "the two kinds share the internal number";
    ASSERT_TRUE(has(stored_order(customer_).record.state.get(), OrderStateFlags::Fulfilled));
    const Quantity committed = suppliers::article("DADO").ordered_by_customers;

    EXPECT_EQ(purge(db::OrderPurgeKind::Customer, customer_).outcome, db::OrderPurgeResult::Outcome::Purged);
    EXPECT_FALSE(is_stored<DBORRecord>(customer_));
    const DBRIRow document_row = row_at<DBRIRow>(note_, 1);
    EXPECT_EQ(document_row.order.get(), 0);
    EXPECT_EQ(document_row.order_row.get(), 0);
    // The delivery is linked to the order twice, in the note's own row and in the row of its
    // movement, and both links have to go.
    const DBRMRow note_row = row_at<DBRMRow>(note_movement_, 1);
    EXPECT_EQ(note_row.order.get(), 0);
    EXPECT_EQ(row_at<DBRMRow>(load_, 1).order.get(), supplier_ | supplier_link) << "the supplier's order keeps its";
    EXPECT_TRUE(is_stored<DBAQRecord>(supplier_));
    EXPECT_TRUE(is_stored<DBORRecord>(open_));
    EXPECT_EQ(suppliers::article("DADO").ordered_by_customers, committed);

    EXPECT_EQ(purge(db::OrderPurgeKind::Supplier, supplier_).outcome, db::OrderPurgeResult::Outcome::Purged);
    EXPECT_FALSE(is_stored<DBAQRecord>(supplier_));
    EXPECT_EQ(row_at<DBRMRow>(load_, 1).order.get(), 0);
    // The load had already brought the 6 ordered down to 0; a purge that took the quantity off
    // again would leave -6.
    EXPECT_EQ(suppliers::article("BULL").ordered_from_suppliers, pieces(0));

    // The check runs as provisional, so it lists what the purges left inconsistent without mending
    // it.
    OrderCheckFigures figures;
    std::vector<OrderCheckLine> lines;
    EXPECT_OK(check_orders(false,
                           {.line =
                                [&](const OrderCheckLine& line) {
                                    lines.push_back(line);
                                    return true;
                                }},
                           figures));
    EXPECT_TRUE(lines.empty()) << lines.front().code.view() << " " << lines.front().order;
}

TEST_F(OrderPurge, KeepsAnOpenOrderAndOneThatAnotherWorkstationHolds) {
    EXPECT_EQ(purge(db::OrderPurgeKind::Customer, open_).outcome, db::OrderPurgeResult::Outcome::NotFulfilled);
    EXPECT_TRUE(is_stored<DBORRecord>(open_));

    OtherWorkstation other(database);
    // Declared outside the calls so that the lock outlives the first one; it is both taken and
    // released as the other workstation.
    std::optional<db::RecordLock> lock;
    other.run([&] { lock.emplace(DBORRecord::archive_code, customer_); });
    ASSERT_OK(lock->status());
    // This order is fulfilled, so the lock is all that keeps it from being purged.
    EXPECT_EQ(purge(db::OrderPurgeKind::Customer, customer_).outcome, db::OrderPurgeResult::Outcome::Locked);
    other.run([&] { lock.reset(); });
    EXPECT_TRUE(is_stored<DBORRecord>(customer_));
    EXPECT_EQ(row_at<DBRIRow>(note_, 1).order.get(), customer_) << "nothing of it was written";
    // The same call goes through once the lock is released, so the refused attempt left the order
    // fit to purge.
    EXPECT_EQ(purge(db::OrderPurgeKind::Customer, customer_).outcome, db::OrderPurgeResult::Outcome::Purged);
}

} // namespace
