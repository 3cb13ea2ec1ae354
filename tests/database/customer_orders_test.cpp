// A customer order as the database stores it whoever sends it: its number, its rows' delivered quantities and marks,
// the head's state, the quantity that it commits of its articles, and the unloads and delivery notes that deliver
// it, which follow its rows when they are renumbered.
#include "database/posting/orders/customer_orders.h"
#include "database/posting/orders/order_state.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/orders/order_rules.h"
#include "tests/database/support/customer_order_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

namespace {

using namespace customer_order_books;

class CustomerOrders : public testing::TestWithParam<EngineKind> {
protected:
    TestDatabase database{books(), GetParam(), definition()};
};

INSTANTIATE_TEST_SUITE_P(On, CustomerOrders, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

class CustomerOrdersOnSqlite : public testing::Test {
protected:
    TestDatabase database{books(), EngineKind::Sqlite, definition()};
};

constexpr auto new_row_marks = static_cast<OrderRowFlags>(0xF);

/// The document row that names the order, by its place among the document's rows.
DBRIRow document_row(RecordId document, std::size_t index) {
    db::Request<DBDFRecord> stored;
    must(stored.load(document));
    return stored.rows.at(index);
}

DBRMRow movement_row(RecordId movement, std::size_t index) {
    db::Request<DBMVRecord> stored;
    must(stored.load(movement));
    return stored.rows.at(index);
}

/// The movement that a document brought.
RecordId movement_of(RecordId document) {
    DBMVRecord movement;
    return must(db::required(db::find(movement, StockMovementKey::by_document, Int32(document))));
}

/// The counter gives the number; each row gets the head's customer, date and progressive number, and marks that
/// follow from the order: counted on every row once confirmed, text rows too, done when it is text, fulfilled when
/// nothing is to deliver. Whatever the request says of the delivered quantities, none was delivered. Kits and linked
/// articles commit nothing of their own.
TEST_F(CustomerOrdersOnSqlite, AStoreNumbersTheOrderAndMarksItsRows) {
    set_status([](SystemStatus& status) { status.last_customer_order = 40; });
    DBRORow sent_delivered = order_row("VITE", 10);
    sent_delivered.delivered = pieces(3);
    sent_delivered.delivered_elsewhere = pieces(2);
    sent_delivered.flags = static_cast<OrderRowFlags>(0x5F);
    auto order = customer_order({sent_delivered, order_row("DADO", 0), text_row("Consegna al mattino"),
                                 order_row("KIT1", 2), order_row("VITL", 5)});
    order.record.head.number = 7;
    order.record.state = OrderStateFlags::Fulfilled | OrderStateFlags::PartlyFulfilled;
    ASSERT_OK(order.insert());
    EXPECT_EQ(order.id(), 41);

    const auto stored = stored_order(order.id());
    ASSERT_EQ(stored.rows.size(), 5u);
    for (const DBRORow& row : stored.rows) {
        EXPECT_EQ(row.head.master.get(), 41);
        EXPECT_EQ(row.customer.trimmed(), "C00001");
        EXPECT_EQ(row.order_date, march(5));
        EXPECT_EQ(row.progressive.get(), 12);
    }
    EXPECT_EQ(stored.rows[4].head.number.get(), 5);
    EXPECT_TRUE(stored.rows[0].delivered.is_zero());
    EXPECT_TRUE(stored.rows[0].delivered_elsewhere.is_zero()) << "a new order has delivered nothing";
    EXPECT_EQ(stored.rows[0].flags.get(), new_row_marks) << "only the low four marks are the sender's";
    EXPECT_EQ(stored.rows[1].flags.get(), new_row_marks | OrderRowFlags::Fulfilled) << "a row of no quantity";
    EXPECT_EQ(stored.rows[2].flags.get(), OrderRowFlags::Printed | OrderRowFlags::Done);
    EXPECT_EQ(stored.record.state.get(), OrderStateFlags::PartlyFulfilled) << "its zero row is fulfilled";
    EXPECT_EQ(stored.record.status.get(), OrderStatus::NotConfirmed);
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero()) << "an unconfirmed order commits nothing";
    EXPECT_EQ(system_status().last_customer_order_progressive.get(), 0) << "nor does it use up its number";

    order.record.state = OrderStateFlags::Confirmed;
    ASSERT_OK(order.update());
    const auto confirmed = stored_order(order.id());
    EXPECT_EQ(confirmed.rows[0].flags.get(), new_row_marks | OrderRowFlags::Counted);
    EXPECT_EQ(confirmed.rows[2].flags.get(), OrderRowFlags::Printed | OrderRowFlags::Counted | OrderRowFlags::Done);
    EXPECT_EQ(confirmed.record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(10));
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero()) << "a customer's order is not on order";
    EXPECT_TRUE(article("KIT1").ordered_by_customers.is_zero());
    EXPECT_TRUE(article("VITL").ordered_by_customers.is_zero());
    EXPECT_EQ(system_status().last_customer_order_progressive.get(), 12);
    EXPECT_EQ(system_status().last_customer_order_date, march(5));
    EXPECT_EQ(system_status().last_supplier_order_progressive.get(), 0);

    // A confirmation is never taken back by a later store.
    order.record.state = OrderStateFlags{};
    order.rows[0].quantity = pieces(4);
    ASSERT_OK(order.update());
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(4));
}

/// What the document made from a row copies (a mark, a number and a quantity, which an import gives) is not carried
/// by the window: a save that sends none keeps them; one that sends its own stores those.
TEST_F(CustomerOrdersOnSqlite, ASaveKeepsWhatTheWindowDoesNotCarry) {
    auto order = customer_order({order_row("VITE", 10)});
    order.rows[0].document_mark = 1;
    order.rows[0].document_number = 77;
    order.rows[0].document_quantity = pieces(6);
    ASSERT_OK(order.insert());

    auto from_window = customer_order({order_row("VITE", 8)});
    ASSERT_OK(from_window.update(order.id()));
    DBRORow kept = row_of(order.id(), 1);
    EXPECT_EQ(kept.quantity, pieces(8));
    EXPECT_EQ(kept.document_mark.get(), 1);
    EXPECT_EQ(kept.document_number.get(), 77);
    EXPECT_EQ(kept.document_quantity, pieces(6));

    from_window.rows[0].document_number = 78;
    ASSERT_OK(from_window.update(order.id()));
    EXPECT_EQ(row_of(order.id(), 1).document_number.get(), 78);
}

/// Confirmed, the order commits its quantity; a delivery note of part of it delivers that part, and invoicing the
/// note changes nothing; an unload of the rest closes the order and its deletion reopens it; writing the rest off as
/// not deliverable closes it too.
TEST_P(CustomerOrders, DeliveriesRaiseTheDeliveredQuantitiesAndCloseTheOrder) {
    auto order = customer_order({order_row("VITE", 3), text_row("Imballo a parte")});
    ASSERT_OK(order.insert());
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());
    order.record.state = OrderStateFlags::Confirmed;
    ASSERT_OK(order.update());
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(3));
    const auto number = static_cast<std::int32_t>(order.id());

    auto note = delivery_note({delivered("VITE", 2, number, 1)});
    ASSERT_OK(note.insert());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(2));
    EXPECT_EQ(row_of(order.id(), 1).flags.get(),
              new_row_marks | OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled);
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(1));

    auto invoice = deferred_invoice({delivered("VITE", 2, number, 1)});
    ASSERT_OK(invoice.insert());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(2)) << "the note's movement delivered it once";
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(1));

    // The window sends what it loaded, and a delivered quantity of its own; the store keeps the movements'.
    order.rows[0].delivered = pieces(3);
    ASSERT_OK(order.update());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(2));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(1));

    auto rest = unload({linked("VITE", 1, number, 1)});
    ASSERT_OK(rest.insert());
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(3));
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::Fulfilled);
    EXPECT_EQ(stored_order(order.id()).record.state.get(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());

    ASSERT_OK(db::remove<DBMVRecord>(rest.id()));
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(2));
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(1));

    order.rows[0].not_deliverable = pieces(1);
    ASSERT_OK(order.update());
    EXPECT_EQ(row_of(order.id(), 1).flags.get(), new_row_marks | OrderRowFlags::Counted | OrderRowFlags::Fulfilled);
    EXPECT_EQ(stored_order(order.id()).record.status.get(), OrderStatus::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());
}

/// The window puts a text row in above a delivered row: the unload and the delivery note name the row by its new
/// number, and so does the invoice of the note, which has no movement; the quantities stay on the row. A sender that
/// gives no numbers at load is matched by the article.
TEST_P(CustomerOrders, TheMovementsAndDocumentsFollowTheirRowsWhenTheOrderIsRenumbered) {
    for (const bool sends_numbers : {true, false}) {
        SCOPED_TRACE(sends_numbers ? "numbers at load" : "no numbers");
        auto order = customer_order({order_row("DADO", 2), order_row("VITE", 10)}, OrderStateFlags::Confirmed);
        ASSERT_OK(order.insert());
        const auto number = static_cast<std::int32_t>(order.id());
        OtherWorkstation other(database);
        auto unloaded = unload({linked("VITE", 4, number, 2)});
        ASSERT_OK(other.run([&] { return unloaded.insert(); }));
        auto note = delivery_note({delivered("VITE", 3, number, 2)});
        ASSERT_OK(note.insert());
        auto invoice = deferred_invoice({delivered("VITE", 3, number, 2)});
        ASSERT_OK(invoice.insert());

        order.rows.insert(order.rows.begin(), text_row("Consegna al mattino"));
        if (sends_numbers)
            order.options = db::order_rows_at_load({{0, 1, 2}});
        ASSERT_OK(order.update());
        EXPECT_EQ(row_of(order.id(), 3).article.trimmed(), "VITE");
        EXPECT_EQ(row_of(order.id(), 3).delivered, pieces(7));
        EXPECT_EQ(row_of(order.id(), 2).article.trimmed(), "DADO");
        EXPECT_EQ(movement_row(unloaded.id(), 0).order_row.get(), 3);
        EXPECT_EQ(movement_row(movement_of(note.id()), 0).order_row.get(), 3);
        EXPECT_EQ(document_row(note.id(), 0).order_row.get(), 3);
        EXPECT_EQ(document_row(invoice.id(), 0).order_row.get(), 3);

        // The note's next store makes its movement from its rows again, and the quantity stays where it was.
        note.rows = {delivered("VITE", 3, number, 3)};
        ASSERT_OK(note.update());
        EXPECT_EQ(row_of(order.id(), 3).delivered, pieces(7));
        EXPECT_EQ(article("VITE").ordered_by_customers, pieces(3));

        ASSERT_OK(db::remove<DBDFRecord>(invoice.id()));
        ASSERT_OK(db::remove<DBDFRecord>(note.id()));
        ASSERT_OK(db::remove<DBMVRecord>(unloaded.id()));
        EXPECT_TRUE(row_of(order.id(), 3).delivered.is_zero());
        EXPECT_EQ(article("VITE").ordered_by_customers, pieces(10));
        must(db::remove<DBORRecord>(order.id()));
    }
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());
    EXPECT_TRUE(article("DADO").ordered_by_customers.is_zero());
}

/// A row that movements delivered cannot go, nor change its article, while they name it; the check refuses as the
/// store does, and the order stays as it was. Nor can the order be deleted; without its movements it can.
TEST_P(CustomerOrders, ARowThatMovementsDeliveredStaysWhileTheyNameIt) {
    auto order = customer_order({order_row("VITE", 10), order_row("DADO", 4)}, OrderStateFlags::Confirmed);
    ASSERT_OK(order.insert());
    const auto number = static_cast<std::int32_t>(order.id());
    auto note = delivery_note({delivered("VITE", 4, number, 1)});
    ASSERT_OK(note.insert());

    auto dropped = order;
    dropped.rows.erase(dropped.rows.begin());
    auto changed = order;
    changed.rows[0].article = Text<16>("DADO");
    for (auto* request : {&dropped, &changed}) {
        EXPECT_EQ(request->check_update(), msg::order_row_received);
        EXPECT_EQ(request->update(), msg::order_row_received);
    }
    EXPECT_EQ(stored_order(order.id()).rows.size(), 2u);
    EXPECT_EQ(row_of(order.id(), 1).delivered, pieces(4));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(6));

    EXPECT_EQ(QRMAskDelete("DBOR"_cc, order.id()), msg::order_received_by_movements);
    EXPECT_EQ(db::remove<DBORRecord>(order.id()), msg::order_received_by_movements);
    ASSERT_OK(db::remove<DBDFRecord>(note.id()));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(10));
    ASSERT_OK(db::remove<DBORRecord>(order.id()));
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());
    EXPECT_TRUE(article("DADO").ordered_by_customers.is_zero());
    EXPECT_EQ(db::find_id(CustomerOrderRowKey::by_master, number).value(), 0) << "its rows go with it";
}

/// The customer order 12 and the supplier order 12 are two orders: a movement that names one delivers nothing of
/// the other, and each moves only its own figure of the article.
TEST_F(CustomerOrdersOnSqlite, ACustomerOrderAndASupplierOrderOfOneNumberAreApart) {
    set_status([](SystemStatus& status) { status.last_customer_order = status.last_supplier_order = 11; });
    auto mine = customer_order({order_row("VITE", 10)}, OrderStateFlags::Confirmed);
    ASSERT_OK(mine.insert());
    auto theirs =
        supplier_order_books::supplier_order({supplier_order_books::order_row("VITE", 20)}, OrderStateFlags::Confirmed);
    ASSERT_OK(theirs.insert());
    ASSERT_EQ(mine.id(), 12);
    ASSERT_EQ(theirs.id(), 12);

    auto delivery = unload({linked("VITE", 4, 12, 1)});
    ASSERT_OK(delivery.insert());
    auto receipt = supplier_order_books::load({supplier_order_books::linked("VITE", 5, 12, 1)});
    ASSERT_OK(receipt.insert());
    EXPECT_EQ(row_of(12, 1).delivered, pieces(4));
    EXPECT_EQ(supplier_order_books::row_of(12, 1).delivered, pieces(5));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(6));
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(15));

    // Each order's renumbering and deletion go by its own movements.
    mine.rows.insert(mine.rows.begin(), text_row("Nota"));
    mine.options = db::order_rows_at_load({{0, 1}});
    ASSERT_OK(mine.update());
    EXPECT_EQ(movement_row(delivery.id(), 0).order_row.get(), 2);
    EXPECT_EQ(movement_row(receipt.id(), 0).order_row.get(), 1);
    ASSERT_OK(db::remove<DBMVRecord>(receipt.id()));
    ASSERT_OK(db::remove<DBAQRecord>(12));
    EXPECT_EQ(db::remove<DBORRecord>(12), msg::order_received_by_movements);
    EXPECT_EQ(row_of(12, 2).delivered, pieces(4));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(6));
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero());
}

} // namespace
