// The order rows that stock movements fulfil, as the database posts them whoever sends the movement. The orders are
// written raw, as their own windows are not there to store them.
#include "database/posting/orders/order_state.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/archives/rules.h"
#include "resources/warehouse/movements.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

namespace {

// Added to an order's number in a movement row to say that it is a supplier order; a number
// without it means a customer order. Supplier order 57 is thus written as 0x40000000 + 57. The
// number itself must stay below this bit.
constexpr std::int32_t supplier_order_bit = 0x40000000;

// KIT1 has type 2 where the other articles have type 1, and the test of the committed quantities
// relies on that difference. There are no orders here, as each test writes its own through
// put_order().
std::string books() {
    return R"(TBCM code=O2 description=Acquisto goods=1 type=2
TBCM code=O6 description=Vendita goods=1 type=6
DBMG code=VITE description="Vite 4x20" type=1
DBMG code=DADO description="Dado M4" type=1
DBMG code=KIT1 description="Kit di fissaggio" type=2
DBMX article=VITE quantity=3
DBCF code=F00001 name="Fornitore Beta"
DBCF code=C00001 name="Cliente Alfa"
)";
}

DayNumber march(int day) { return *day_from_calendar({2025, 3, day}); }
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// Hands the whole status record to the callback and writes it back, so that a test changes one
// field, a counter or the closed day, and keeps the others.
void set_status(const std::function<void(SystemStatus&)>& change) {
    SystemStatus status;
    must(QRMUpdate_Local_Systatus(status));
    change(status);
    must(QRMWrite_Systatus(status));
}

/// An order row of `ordered` pieces, `delivered` of them delivered already.
template <class Row>
Row order_row(std::string_view article, int ordered, int delivered = 0, OrderRowFlags flags = OrderRowFlags::Counted) {
    // Nothing here makes the flags agree with the quantities. A caller that passes pieces already
    // delivered must pass the matching mark too, as with 10 ordered, 4 delivered and
    // PartlyFulfilled.
    Row row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(ordered);
    row.delivered = pieces(delivered);
    row.flags = flags;
    return row;
}

// Writes the head and its rows straight into their archives, which posts nothing to the articles.
// A test that looks at an article's quantity on order has to set it first with set_article().
template <class Head, class Row>
RecordId put_order(std::int32_t number, std::vector<Row> rows, OrderStateFlags state) {
    // A new head takes the number after the last one used, so the counter is set to one less than
    // the number wanted. Suppliers' and customers' orders have counters of their own, and the type
    // of the head decides which is moved.
    set_status([&](SystemStatus& status) {
        (std::is_same_v<Head, DBAQRecord> ? status.last_supplier_order : status.last_customer_order) = number - 1;
    });
    Head head{};
    head.state = state;
    // The status is derived from the state, so that the order starts out with the two in
    // agreement.
    head.status = db::order_status_of(state);
    const RecordId id = must(db::append(head));
    EXPECT_EQ(id, number);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The rows are tied to the head by its number and numbered from 1 without gaps. These are
        // the numbers that linked() and row_of() refer to.
        rows[i].head.master = static_cast<std::int32_t>(id);
        rows[i].head.number = static_cast<std::int16_t>(i + 1);
        must(db::append(rows[i]));
    }
    return id;
}

RecordId supplier_order(std::int32_t number, std::vector<DBRARow> rows,
                        OrderStateFlags state = OrderStateFlags::Confirmed) {
    return put_order<DBAQRecord>(number, std::move(rows), state);
}

RecordId customer_order(std::int32_t number, std::vector<DBRORow> rows,
                        OrderStateFlags state = OrderStateFlags::Confirmed) {
    return put_order<DBORRecord>(number, std::move(rows), state);
}

template <class Head>
Head head_of(RecordId order) {
    Head head;
    must(db::read(head, order));
    return head;
}

template <class Row>
Row row_of(RecordId order, int number) {
    Row row;
    // A row that is not there counts as a failure here, so that a test does not go on to compare a
    // cleared row with quantities that may well be zero.
    must(db::required(
        db::find(row, Row::Key::by_master, static_cast<std::int32_t>(order), static_cast<std::int16_t>(number))));
    return row;
}

DBMGRecord article(std::string_view code) {
    DBMGRecord record;
    must(db::required(db::find(record, ArticleKey::by_code, Text<16>(code))));
    return record;
}

// Brings an article's quantity on order to what the orders written by put_order() leave open, as
// the posting changes that quantity by differences and does not add up the orders again.
void set_article(std::string_view code, const std::function<void(DBMGRecord&)>& change) {
    const RecordId id = must(db::find_id(ArticleKey::by_code, Text<16>(code)));
    must(db::modify<DBMGRecord>(id, change));
}

/// A row linked to row `order_row` of `order` (with the supplier bit for a supplier order).
DBRMRow linked(std::string_view article, int count, std::int32_t order, int order_row) {
    DBRMRow row{};
    row.article = Text<16>(article);
    row.quantity = row.fiscal_quantity = pieces(count);
    row.order = order;
    row.order_row = static_cast<std::int16_t>(order_row);
    return row;
}

// The type follows from the causal: O2 loads and anything else unloads. The day matters only to
// the test that closes the stock, which passes its own.
db::Request<DBMVRecord> movement(std::string_view causal, std::vector<DBRMRow> rows, DayNumber day = march(10)) {
    db::Request<DBMVRecord> request;
    request.record.causal = Text<4>(causal);
    request.record.type = causal == "O2" ? MovementType::Load : MovementType::Unload;
    request.record.date = day;
    request.rows = std::move(rows);
    return request;
}

// Tests on this fixture run once for each engine listed below. The others use OrderLinksOnSqlite
// and run once.
class OrderLinks : public testing::TestWithParam<EngineKind> {
protected:
    TestDatabase database{books(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, OrderLinks, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

class OrderLinksOnSqlite : public testing::Test {
protected:
    TestDatabase database{books()};
};

TEST_P(OrderLinks, ALoadFulfilsASupplierOrderAndItsDeletionTakesItBack) {
    // The order starts half way, with 10 ordered, 4 delivered and 6 open, so that taking the load
    // back must restore a partial delivery and not merely clear the row. The article is given the
    // same 6.
    const RecordId order =
        supplier_order(57, {order_row<DBRARow>("VITE", 10, 4, OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled)},
                       OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);
    set_article("VITE", [](DBMGRecord& record) { record.ordered_from_suppliers = pieces(6); });

    auto load = movement("O2", {linked("VITE", 6, supplier_order_bit + 57, 1)});
    ASSERT_OK(load.insert());
    DBRARow row = row_of<DBRARow>(order, 1);
    // The 6 pieces loaded are added to the 4 already there. Fulfilled takes the place of
    // PartlyFulfilled, in the row as in the head, while Counted and Confirmed are kept.
    EXPECT_EQ(row.delivered, pieces(10));
    EXPECT_EQ(row.flags.get(), OrderRowFlags::Counted | OrderRowFlags::Fulfilled);
    EXPECT_EQ(head_of<DBAQRecord>(order).state.get(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_EQ(head_of<DBAQRecord>(order).status.get(), OrderStatus::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_from_suppliers.is_zero());

    // The update takes back the old 6 and posts the new 3: 10 - 6 + 3 = 7, which leaves 3 open.
    // Only quantity is changed and fiscal_quantity stays at 6, so the delivered pieces follow the
    // former.
    load.rows[0].quantity = pieces(3);
    ASSERT_OK(load.update());
    row = row_of<DBRARow>(order, 1);
    EXPECT_EQ(row.delivered, pieces(7));
    EXPECT_EQ(row.flags.get(), OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled);
    EXPECT_EQ(head_of<DBAQRecord>(order).status.get(), OrderStatus::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(3));

    // Takes back the 3 pieces of the last change and not the 6 of the first insert: 7 - 3 = 4, the
    // state from which the test set out.
    ASSERT_OK(db::remove<DBMVRecord>(load.id()));
    row = row_of<DBRARow>(order, 1);
    EXPECT_EQ(row.delivered, pieces(4));
    EXPECT_EQ(row.flags.get(), OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled);
    EXPECT_EQ(head_of<DBAQRecord>(order).state.get(), OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(6));
}

/// Whatever the direction: a customer's return on a load counts as delivered too. Delivering more than ordered is
/// allowed, and commits nothing below zero; a kit keeps no committed quantity of its own.
TEST_F(OrderLinksOnSqlite, UnloadsFulfilCustomerOrdersAndMoveTheCommittedQuantity) {
    const RecordId order =
        customer_order(12, {order_row<DBRORow>("DADO", 5), order_row<DBRORow>("VITE", 8), order_row<DBRORow>("KIT1", 2),
                            order_row<DBRORow>("VITE", 1, 0, OrderRowFlags::None)});
    set_article("DADO", [](DBMGRecord& record) { record.ordered_by_customers = pieces(5); });
    // The order has 9 pieces of VITE, but the article gets 8: the fourth row lacks Counted, so its
    // single piece is not part of the committed quantity.
    set_article("VITE", [](DBMGRecord& record) { record.ordered_by_customers = pieces(8); });
    set_article("KIT1", [](DBMGRecord& record) { record.ordered_by_customers = pieces(2); });

    // Three outcomes in one movement. DADO gets 7 of 5, so its open quantity goes from 5 to 0 and
    // the article loses 5, not 7. VITE gets 3 of 8 and keeps 5 open. KIT1 is delivered in full,
    // yet its article keeps the 2 it had.
    auto sale = movement("O6", {linked("DADO", 7, 12, 1), linked("VITE", 3, 12, 2), linked("KIT1", 2, 12, 3)});
    ASSERT_OK(sale.insert());
    EXPECT_EQ(row_of<DBRORow>(order, 1).delivered, pieces(7));
    EXPECT_EQ(row_of<DBRORow>(order, 1).flags.get(), OrderRowFlags::Counted | OrderRowFlags::Fulfilled);
    EXPECT_EQ(row_of<DBRORow>(order, 2).flags.get(), OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled);
    EXPECT_EQ(row_of<DBRORow>(order, 3).flags.get(), OrderRowFlags::Counted | OrderRowFlags::Fulfilled);
    EXPECT_TRUE(article("DADO").ordered_by_customers.is_zero()) << "over-delivered: nothing left open";
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(5));
    EXPECT_EQ(article("KIT1").ordered_by_customers, pieces(2)) << "kits are skipped";
    EXPECT_EQ(head_of<DBORRecord>(order).state.get(), OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);

    // The last row, not counted in the article, is fulfilled by a return of one piece.
    ASSERT_OK(movement("O2", {linked("VITE", 5, 12, 2), linked("VITE", 1, 12, 4)}).insert());
    // The piece fulfils the row but takes nothing from the article, which loses only the 5 pieces
    // of row 2: 5 - 5 = 0. Every row is now fulfilled, and so is the head.
    EXPECT_EQ(row_of<DBRORow>(order, 4).flags.get(), OrderRowFlags::Fulfilled);
    EXPECT_TRUE(article("VITE").ordered_by_customers.is_zero());
    EXPECT_EQ(head_of<DBORRecord>(order).state.get(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_EQ(head_of<DBORRecord>(order).status.get(), OrderStatus::Fulfilled);

    // Only the sale is taken back and the return stays. Row 1 goes from 7 to 0 delivered and opens
    // its 5 pieces again, while row 2 keeps the 5 of the return, so 8 - 5 = 3 are committed.
    ASSERT_OK(db::remove<DBMVRecord>(sale.id()));
    EXPECT_TRUE(row_of<DBRORow>(order, 1).delivered.is_zero());
    EXPECT_EQ(row_of<DBRORow>(order, 1).flags.get(), OrderRowFlags::Counted);
    EXPECT_EQ(article("DADO").ordered_by_customers, pieces(5));
    EXPECT_EQ(article("VITE").ordered_by_customers, pieces(3));
}

/// A link to a row of another article goes to the order's first row of the movement row's article, and stays there.
TEST_F(OrderLinksOnSqlite, ALinkToARowOfAnotherArticleIsPointedAtTheFirstRowOfItsOwn) {
    // Rows 3 and 4 both hold VITE, to tell the first row of an article from the row that a link
    // already names. Row 2 carries no article to deliver and must be passed over.
    const RecordId order = customer_order(3, {order_row<DBRORow>("DADO", 5),
                                              order_row<DBRORow>("################", 0, 0, OrderRowFlags::None),
                                              order_row<DBRORow>("VITE", 4), order_row<DBRORow>("VITE", 6)});

    auto sale = movement("O6", {linked("VITE", 4, 3, 1), linked("VITE", 2, 3, 4)});
    ASSERT_OK(sale.insert());
    // The movement is read back from the database, as the corrected link has to be stored and not
    // just used for the posting.
    db::Request<DBMVRecord> stored;
    ASSERT_OK(stored.load(sale.id()));
    EXPECT_EQ(stored.rows[0].order_row.get(), 3);
    EXPECT_EQ(stored.rows[1].order_row.get(), 4) << "a row of its article keeps its link";
    EXPECT_TRUE(row_of<DBRORow>(order, 1).delivered.is_zero());
    EXPECT_EQ(row_of<DBRORow>(order, 3).delivered, pieces(4));
    EXPECT_EQ(row_of<DBRORow>(order, 4).delivered, pieces(2));

    // The deletion has to find the rows that were posted. It takes 4 pieces from row 3 and 2 from
    // row 4, which it could not do if the first link still named row 1.
    ASSERT_OK(db::remove<DBMVRecord>(sale.id()));
    EXPECT_TRUE(row_of<DBRORow>(order, 3).delivered.is_zero());
    EXPECT_TRUE(row_of<DBRORow>(order, 4).delivered.is_zero());
}

/// The order check reports such links; the movement is stored whole.
TEST_F(OrderLinksOnSqlite, ALinkThatFindsNoRowIsStoredAndPostsNothing) {
    const RecordId order = customer_order(4, {order_row<DBRORow>("DADO", 5)});
    // Four links that lead nowhere: order 4 has no row of VITE, there is no order 99, no row has
    // the number 0, and supplier order 4 does not exist although customer order 4 does. The third
    // is not moved to row 1, even though that row holds DADO.
    auto sale = movement("O6", {linked("VITE", 1, 4, 1), linked("DADO", 1, 99, 1), linked("DADO", 1, 4, 0),
                                linked("DADO", 1, supplier_order_bit + 4, 1)});
    ASSERT_OK(sale.insert());
    db::Request<DBMVRecord> stored;
    ASSERT_OK(stored.load(sale.id()));
    ASSERT_EQ(stored.rows.size(), 4u);
    EXPECT_EQ(stored.rows[0].order.get(), 4);
    EXPECT_EQ(stored.rows[0].order_row.get(), 1);
    EXPECT_EQ(stored.rows[1].order.get(), 99);
    EXPECT_TRUE(row_of<DBRORow>(order, 1).delivered.is_zero());
    EXPECT_EQ(row_of<DBRORow>(order, 1).flags.get(), OrderRowFlags::Counted);
    EXPECT_EQ(head_of<DBORRecord>(order).state.get(), OrderStateFlags::Confirmed);
    // Taking back a movement that posted nothing must succeed too, without looking for the rows
    // that its links name.
    ASSERT_OK(db::remove<DBMVRecord>(sale.id()));
}

TEST_F(OrderLinksOnSqlite, ARefusedRequestChangesNoOrder) {
    const RecordId order = supplier_order(8, {order_row<DBRARow>("VITE", 10)});
    set_article("VITE", [](DBMGRecord& record) { record.ordered_from_suppliers = pieces(10); });
    auto load = movement("O2", {linked("VITE", 4, supplier_order_bit + 8, 1)});
    ASSERT_OK(load.insert());
    // The load of 10 March now lies in the closed days. The counter of the orders and the other
    // fields of the status are not touched.
    set_status([](SystemStatus& status) { status.last_closed_stock_day = march(12); });

    // The new date is open, but the stored movement is on a closed day, and that is enough to
    // refuse the change.
    auto late = load;
    late.record.date = march(20);
    EXPECT_EQ(late.update(), msg::movement_closed);
    EXPECT_EQ(db::remove<DBMVRecord>(load.id()), msg::movement_closed);
    EXPECT_EQ(movement("O2", {linked("VITE", 6, supplier_order_bit + 8, 1)}, march(11)).insert(),
              msg::movement_day_closed);
    // Dated after the closed day, so that the refusal comes from the causal: O6 belongs to an
    // unload, and the type is turned into a load after movement() has set it.
    auto wrong = movement("O6", {linked("VITE", 6, supplier_order_bit + 8, 1)}, march(20));
    wrong.record.type = MovementType::Load;
    EXPECT_EQ(wrong.insert(), msg::causal_does_not_fit_document);

    // What remains is the first load alone: 4 delivered, and 10 - 4 = 6 still on order.
    EXPECT_EQ(row_of<DBRARow>(order, 1).delivered, pieces(4));
    EXPECT_EQ(article("VITE").ordered_from_suppliers, pieces(6));

    // A take-over deletes the movements that it loads again, orders and all.
    ASSERT_OK(QRMSetCommonFlag(8));
    EXPECT_OK(db::remove<DBMVRecord>(load.id()));
    ASSERT_OK(QRMClearCommonFlag(8));
    EXPECT_EQ(row_of<DBRARow>(order, 1).delivered, pieces(4));
}

TEST(OrderState, RowMarksFollowTheQuantities) {
    // A row is fulfilled when nothing is left open, so 10 - 4 - 6 = 0 counts although only 4 were
    // delivered, and so does a row with nothing ordered. Short of that, any delivered quantity
    // other than zero makes it partly fulfilled, even the -2 of a return.
    const struct {
        int ordered, delivered, not_deliverable;
        OrderRowFlags expected;
    } cases[] = {
        {10, 0, 0, OrderRowFlags::None},
        {10, 4, 0, OrderRowFlags::PartlyFulfilled},
        {10, 4, 6, OrderRowFlags::Fulfilled},
        {10, 12, 0, OrderRowFlags::Fulfilled},
        {0, 0, 0, OrderRowFlags::Fulfilled},
        {10, 0, 10, OrderRowFlags::Fulfilled},
        {10, -2, 0, OrderRowFlags::PartlyFulfilled},
    };
    for (const auto& [ordered, delivered, not_deliverable, expected] : cases) {
        // Both marks are set beforehand, a state no row should end in, so that each case must also
        // clear the mark that does not apply. Printed has nothing to do with the quantities and
        // has to survive.
        const OrderRowFlags before = OrderRowFlags::Printed | OrderRowFlags::Fulfilled | OrderRowFlags::PartlyFulfilled;
        EXPECT_EQ(db::row_state_from_quantities(before, pieces(ordered), pieces(delivered), pieces(not_deliverable)),
                  OrderRowFlags::Printed | expected)
            << ordered << " " << delivered << " " << not_deliverable;
    }
    // Ordered less delivered less not deliverable: 10 - 4 - 1 = 5. With 12 delivered of 10 the
    // answer is 0 and not -2, which keeps an over-delivery from lowering an article's quantity on
    // order too far.
    EXPECT_EQ(db::open_quantity(pieces(10), pieces(4), pieces(1)), pieces(5));
    EXPECT_TRUE(db::open_quantity(pieces(10), pieces(12), pieces(0)).is_zero());
}

/// A descriptive row delivers nothing, so it does not keep an order open.
TEST(OrderState, TheHeadFollowsTheRowsThatDeliver) {
    using enum OrderRowFlags;
    // Starts from a head already marked as fulfilled, so that a mark which the rows no longer bear
    // out has to go.
    const auto state = [](std::vector<OrderRowFlags> rows) {
        return db::order_state_from_rows(OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled, rows);
    };
    // A row marked Done counts neither for nor against: beside a fulfilled row the head is
    // fulfilled, beside an untouched one it has no mark. An untouched row, None, does hold the
    // head back, and an order without rows is not fulfilled.
    EXPECT_EQ(state({Fulfilled, Done}), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_EQ(state({Fulfilled, None}), OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);
    EXPECT_EQ(state({PartlyFulfilled, Done}), OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);
    EXPECT_EQ(state({Done, None}), OrderStateFlags::Confirmed);
    EXPECT_EQ(state({}), OrderStateFlags::Confirmed);
    // Without Confirmed the status is NotConfirmed, whatever the other marks say.
    EXPECT_EQ(db::order_status_of(OrderStateFlags::Fulfilled), OrderStatus::NotConfirmed);
    EXPECT_EQ(db::order_status_of(OrderStateFlags::Confirmed), OrderStatus::Confirmed);

    TestDatabase database(books());
    // The row #nota has no marks, and a None row beside a fulfilled one gave PartlyFulfilled
    // above. Here the head must come out as fulfilled, so the function that reads the stored rows
    // has to recognise the descriptive row by itself.
    const RecordId order =
        customer_order(5, {order_row<DBRORow>("VITE", 2, 2, Fulfilled), order_row<DBRORow>("#nota", 0, 0, None)});
    ASSERT_OK(db::update_dbor_state_from_rows(order));
    EXPECT_EQ(head_of<DBORRecord>(order).state.get(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
    EXPECT_EQ(head_of<DBORRecord>(order).status.get(), OrderStatus::Fulfilled);
}

} // namespace
