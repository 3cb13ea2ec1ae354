// A supplier order as the database stores it whoever sends it: its number, its rows' received quantities and marks,
// the head's state, the quantity on order of its articles, and the loads that receive it, which follow its rows
// when they are renumbered.
#include "database/posting/orders/order_state.h"
#include "database/posting/orders/supplier_orders.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/orders/order_rules.h"
#include "tests/database/support/supplier_order_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

namespace {

using namespace supplier_order_books;

class SupplierOrders : public testing::TestWithParam<EngineKind> {
protected:
    TestDatabase database{books(), GetParam(), definition()};
};

INSTANTIATE_TEST_SUITE_P(On, SupplierOrders, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

class SupplierOrdersOnSqlite : public testing::Test {
protected:
    TestDatabase database{books(), EngineKind::Sqlite, definition()};
};

/// The window proposes a number; the counter gives it. Each row gets the head's supplier, date and progressive number,
/// and marks that follow from the order: counted once confirmed, done when it is text, fulfilled when nothing is to
/// receive. Whatever the request says of the received quantities, none was received.
TEST_F(SupplierOrdersOnSqlite, AStoreNumbersTheOrderAndMarksItsRows) {
    set_status([](SystemStatus& status) { status.last_supplier_order = 40; });
    DBRARow sent_received = order_row("VITE", 10);
    sent_received.delivered = pieces(3);
    sent_received.delivered_elsewhere = pieces(2);
    sent_received.flags = static_cast<OrderRowFlags>(0x5F);
    auto order = supplier_order({sent_received, order_row("DADO", 0), text_row("Consegna al mattino")});
    order.record.head.number = 7;
    order.record.state = OrderStateFlags::Fulfilled | OrderStateFlags::PartlyFulfilled;
    ASSERT_OK(order.insert());
    EXPECT_EQ(order.id(), 41);

    const auto stored = stored_order(order.id());
    ASSERT_EQ(stored.rows.size(), 3u);
    for (const DBRARow& row : stored.rows) {
        EXPECT_EQ(row.head.master.get(), 41);
        EXPECT_EQ(row.supplier.trimmed(), "F00001");
        EXPECT_EQ(row.order_date, march(5));
        EXPECT_EQ(row.progressive.get(), 12);
    }
    EXPECT_EQ(stored.rows[2].head.number.get(), 3);
    EXPECT_TRUE(stored.rows[0].delivered.is_zero());
    EXPECT_TRUE(stored.rows[0].delivered_elsewhere.is_zero()) << "a new order has received nothing";
    EXPECT_EQ(stored.rows[0].flags.get(), static_cast<OrderRowFlags>(0xF))
        << "only the low four marks are the sender's";
    EXPECT_EQ(stored.rows[1].flags.get(), static_cast<OrderRowFlags>(0xF) | OrderRowFlags::Fulfilled);
    EXPECT_EQ(stored.rows[2].flags.get(), OrderRowFlags::Printed | OrderRowFlags::Done);
    EXPECT_EQ(stored.record.state.get(), OrderStateFlags::PartlyFulfilled) << "its zero row is fulfilled";
    EXPECT_EQ(stored.record.status.get(), OrderStatus::NotConfirmed);
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero()) << "an unconfirmed order is not on order";
    EXPECT_EQ(system_status().last_supplier_order_progressive.get(), 0);

    order.record.state = OrderStateFlags::Confirmed;
    ASSERT_OK(order.update());
    const auto confirmed = stored_order(order.id());
    EXPECT_EQ(confirmed.rows[0].flags.get(), static_cast<OrderRowFlags>(0xF) | OrderRowFlags::Counted);
    EXPECT_EQ(confirmed.rows[2].flags.get(), OrderRowFlags::Printed | OrderRowFlags::Counted | OrderRowFlags::Done);
    EXPECT_EQ(confirmed.record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(10));
    EXPECT_EQ(system_status().last_supplier_order_progressive.get(), 12);
    EXPECT_EQ(system_status().last_supplier_order_date, march(5));

    // A confirmation is never taken back by a later store.
    order.record.state = OrderStateFlags{};
    order.rows[0].quantity = pieces(4);
    ASSERT_OK(order.update());
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(4));
}

/// An order of nothing is not fulfilled by its rows of no quantity.
TEST_F(SupplierOrdersOnSqlite, AnOrderOfNothingIsNotFulfilled) {
    auto order = supplier_order({order_row("VITE", 0), text_row("Nota")}, OrderStateFlags::Confirmed);
    ASSERT_OK(order.insert());
    EXPECT_EQ(stored_order(order.id()).record.state.get(), OrderStateFlags::Confirmed);
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::Confirmed);
}

/// Two workstations that propose the same number store two orders, each with its own rows.
TEST_P(SupplierOrders, TwoWorkstationsSavingANewOrderGetTwoNumbers) {
    OtherWorkstation other(database);
    auto mine = supplier_order({order_row("VITE", 3)});
    auto theirs = supplier_order({order_row("DADO", 5), order_row("VITE", 1)});
    mine.record.head.number = theirs.record.head.number = 1;
    ASSERT_OK(mine.check_insert());
    ASSERT_OK(other.run([&] { return theirs.check_insert(); }));
    ASSERT_OK(other.run([&] { return theirs.insert(); }));
    ASSERT_OK(mine.insert());
    EXPECT_NE(mine.id(), theirs.id());
    EXPECT_EQ(stored_order(mine.id()).rows.size(), 1u);
    EXPECT_EQ(stored_order(theirs.id()).rows.size(), 2u);
    EXPECT_EQ(stored_order(theirs.id()).rows[0].article.trimmed(), "DADO");
}

/// The received quantities, the order's state and the quantity on order follow the loads and the order's own stores.
TEST_P(SupplierOrders, LoadsReceiveTheOrderAndTheirDeletionTakesItBack) {
    auto order = supplier_order({order_row("VITE", 10), order_row("DADO", 4)}, OrderStateFlags::Confirmed);
    ASSERT_OK(order.insert());
    const auto number = static_cast<std::int32_t>(order.id());
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(10));
    EXPECT_EQ(article("DADO").ordered_from_suppliers, pieces(4));

    ASSERT_OK(load({linked("VITE", 4, number, 1)}).insert());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(4));
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(6));

    // The window sends what it loaded; the store keeps what the loads received, what came otherwise, and the
    // counter-account and currency that the window does not carry.
    must(db::modify<DBRARow>(must(db::find_id(SupplierOrderRowKey::by_master, number, std::int16_t{2})),
                             [](DBRARow& row) {
                                 row.delivered_elsewhere = pieces(1);
                                 row.counter_account = Text<10>("6010010");
                                 row.currency = Text<2>("ZU");
                             }));
    order.rows[0].delivered = pieces(9);
    order.rows[1].delivered_elsewhere = pieces(3);
    ASSERT_OK(order.update());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(4));
    EXPECT_EQ(row_of(order.id(), 2).delivered, pieces(1));
    EXPECT_EQ(row_of(order.id(), 2).delivered_elsewhere, pieces(1));
    EXPECT_EQ(row_of(order.id(), 2).counter_account.trimmed(), "6010010") << "the window does not carry it";
    EXPECT_EQ(row_of(order.id(), 2).currency, "ZU") << "the window does not carry it";
    EXPECT_EQ(article("DADO").ordered_from_suppliers, pieces(3));

    auto rest = load({linked("VITE", 6, number, 1), linked("DADO", 3, number, 2)});
    ASSERT_OK(rest.insert());
    EXPECT_EQ(row_of(order.id(), 1).flags.get(),
              static_cast<OrderRowFlags>(0xF) | OrderRowFlags::Counted | OrderRowFlags::Fulfilled);
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::Fulfilled);
    EXPECT_EQ(stored_order(order.id()).record.state.get(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero());
    EXPECT_TRUE(article("DADO").ordered_from_suppliers.is_zero());

    // A store of the fulfilled order changes nothing of it.
    ASSERT_OK(order.update());
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero());

    ASSERT_OK(db::remove<DBMVRecord>(rest.id()));
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(4));
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(6));
    EXPECT_EQ(article("DADO").ordered_from_suppliers, pieces(3));
}

/// The window inserts a text row above a received row, after another workstation stored a load that the window never
/// saw: the load's quantity stays on its row, which it now names by the row's new number. A sender that gives no
/// numbers at load is matched by the article.
TEST_P(SupplierOrders, TheLoadsFollowTheirRowsWhenTheOrderIsRenumbered) {
    for (const bool sends_numbers : {true, false}) {
        SCOPED_TRACE(sends_numbers ? "numbers at load" : "no numbers");
        auto order = supplier_order({order_row("DADO", 2), order_row("VITE", 10)}, OrderStateFlags::Confirmed);
        ASSERT_OK(order.insert());
        const auto number = static_cast<std::int32_t>(order.id());
        OtherWorkstation other(database);
        auto received = load({linked("VITE", 4, number, 2)});
        ASSERT_OK(other.run([&] { return received.insert(); }));

        order.rows.insert(order.rows.begin() + 1, text_row("Imballo a parte"));
        if (sends_numbers)
            order.options = db::order_rows_at_load({{1, 0, 2}});
        ASSERT_OK(order.update());
        EXPECT_EQ(row_of(order.id(), 3).article.trimmed(), "VITE");
        EXPECT_EQ(row_of(order.id(), 3).delivered, pieces(4));
        EXPECT_TRUE(row_of(order.id(), 2).delivered.is_zero());
        db::Request<DBMVRecord> stored;
        ASSERT_OK(stored.load(received.id()));
        EXPECT_EQ(stored.rows[0].order_row.get(), 3);

        // The load's deletion takes its quantity from the row it names now.
        ASSERT_OK(db::remove<DBMVRecord>(received.id()));
        EXPECT_TRUE(row_of(order.id(), 3).delivered.is_zero());
        EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(10));
        must(db::remove<DBAQRecord>(order.id()));
    }
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero());
}

/// A row pasted as a copy of a received one carries the same number at load: the copy is a new row, which has
/// received nothing, and the first keeps what came to it otherwise.
TEST_F(SupplierOrdersOnSqlite, ACopyOfAReceivedRowReceivesNothing) {
    auto order = supplier_order({order_row("VITE", 10)}, OrderStateFlags::Confirmed);
    ASSERT_OK(order.insert());
    const auto number = static_cast<std::int32_t>(order.id());
    ASSERT_OK(load({linked("VITE", 4, number, 1)}).insert());
    must(db::modify<DBRARow>(must(db::find_id(SupplierOrderRowKey::by_master, number, std::int16_t{1})),
                             [](DBRARow& row) { row.delivered_elsewhere = pieces(1); }));

    order.rows = {order_row("VITE", 10), order_row("VITE", 10)};
    order.options = db::order_rows_at_load({{1, 1}});
    ASSERT_OK(order.update());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(5));
    EXPECT_TRUE(row_of(order.id(), 2).delivered.is_zero());
    EXPECT_TRUE(row_of(order.id(), 2).delivered_elsewhere.is_zero());
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(15));
}

/// A row that loads received cannot go, nor change its article, while they name it; the check refuses as the store
/// does, and the order stays as it was. Nor can the order be deleted; without its loads it can.
TEST_P(SupplierOrders, ARowThatLoadsReceivedStaysWhileTheyNameIt) {
    auto order = supplier_order({order_row("VITE", 10), order_row("DADO", 4)}, OrderStateFlags::Confirmed);
    ASSERT_OK(order.insert());
    const auto number = static_cast<std::int32_t>(order.id());
    auto received = load({linked("VITE", 4, number, 1)});
    ASSERT_OK(received.insert());

    auto dropped = order;
    dropped.rows.erase(dropped.rows.begin());
    auto changed = order;
    changed.rows[0].article = Text<16>("DADO");
    auto moved_away = order;
    moved_away.options = db::order_rows_at_load({{2, 1}});
    std::swap(moved_away.rows[0], moved_away.rows[1]);
    moved_away.rows[1].article = Text<16>("DADO");
    for (auto* request : {&dropped, &changed, &moved_away}) {
        EXPECT_EQ(request->check_update(), msg::order_row_received);
        EXPECT_EQ(request->update(), msg::order_row_received);
    }
    EXPECT_EQ(stored_order(order.id()).rows.size(), 2u);
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(4));

    // A row that no load names may go; the received row moves up.
    auto shorter = order;
    shorter.rows = {order.rows[0]};
    shorter.rows.insert(shorter.rows.begin(), order_row("BULL", 1));
    shorter.options = db::order_rows_at_load({{0, 1}});
    ASSERT_OK(shorter.update());
    EXPECT_EQ(row_of(order.id(), 2).delivered, pieces(4));
    EXPECT_TRUE(article("DADO").ordered_from_suppliers.is_zero());
    EXPECT_EQ(article("BULL").ordered_from_suppliers, pieces(1));

    EXPECT_EQ(QRMAskDelete("DBAQ"_cc, order.id()), msg::order_received_by_movements);
    EXPECT_EQ(db::remove<DBAQRecord>(order.id()), msg::order_received_by_movements);
    ASSERT_OK(db::remove<DBMVRecord>(received.id()));
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(10));
    ASSERT_OK(db::remove<DBAQRecord>(order.id()));
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero());
    EXPECT_TRUE(article("BULL").ordered_from_suppliers.is_zero());
    EXPECT_EQ(db::find_id(SupplierOrderRowKey::by_master, number).value(), 0) << "its rows go with it";
}

/// A repair that kills an order takes its rows and posts nothing.
TEST_F(SupplierOrdersOnSqlite, AKilledOrderPostsNothing) {
    auto order = supplier_order({order_row("VITE", 10)}, OrderStateFlags::Confirmed);
    ASSERT_OK(order.insert());
    ASSERT_OK(QRMKillArchFromRecID("DBAQ"_cc, order.id()));
    EXPECT_EQ(db::find_id(SupplierOrderRowKey::by_master, static_cast<std::int32_t>(order.id())).value(), 0);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(10));
}

/// An article named by the rows of an order, a customer's or a supplier's, stays.
TEST_F(SupplierOrdersOnSqlite, AnArticleInAnOrderStays) {
    auto order = supplier_order({order_row("DADO", 1)});
    ASSERT_OK(order.insert());
    const RecordId dado = must(db::find_id(ArticleKey::by_code, Text<16>("DADO")));
    EXPECT_EQ(QRMAskDelete("DBMG"_cc, dado), msg::article_in_orders);
    must(db::remove<DBAQRecord>(order.id()));
    EXPECT_OK(QRMAskDelete("DBMG"_cc, dado));

    DBORRecord head{};
    const RecordId customer_order = must(db::append(head));
    DBRORow row{};
    row.head.master = static_cast<std::int32_t>(customer_order);
    row.head.number = 1;
    row.article = Text<16>("DADO");
    must(db::append(row));
    EXPECT_EQ(QRMAskDelete("DBMG"_cc, dado), msg::article_in_orders);
}

} // namespace
