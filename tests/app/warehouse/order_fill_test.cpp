// A stock movement filled from an order: which order the number typed finds, and the rows that its rows still to
// deliver give, on the store of rows of a movement window.
#include "app/archives/archive_windows.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_state.h"
#include "app/warehouse/movements/order_fill.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbcm.h"
#include "resources/warehouse/order_fill.h"
#include "tests/app/support/first_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <new>

namespace {

// The second argument is the number of decimals, so pieces(5) is five whole units. The stock test
// builds hundredths from the same function with 2 in its place.
Quantity pieces(int count) { return Quantity::from_units(count, 0); }

// Fills both amounts of the pair, but the tests compare the second one alone; the first is there
// so that a row carries a complete price.
AmountPair euro(int euros) {
    AmountPair pair;
    must(DNFromLong(2, euros, pair.second));
    must(DNFromLong(0, euros * 1936, pair.first));
    return pair;
}

// Serves both customer and supplier order rows, which share these field names. What is left to
// deliver is ordered less delivered less not_deliverable, so order_row("VITE", 8, 2, 1) leaves 5.
// The row's master and number stay blank until put_order sets them.
template <class Row>
Row order_row(std::string_view article, int ordered, int delivered = 0, int not_deliverable = 0) {
    Row row{};
    row.article = Text<16>(article);
    row.unit = "PZ";
    row.quantity = pieces(ordered);
    row.delivered = pieces(delivered);
    row.not_deliverable = pieces(not_deliverable);
    row.net_unit_price = euro(3);
    row.vat_code = "22";
    row.reference = "Rif. cliente";
    return row;
}

// Stores the head first, because its rows need the number it gets. Head and rows are taken by
// value, so the caller's copies do not learn that number: a test that passes the head on reads it
// back with db::read first.
template <class Head, class Row>
RecordId put_order(Head head, std::vector<Row> rows) {
    const RecordId id = must(db::append(head));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].head.master = static_cast<std::int32_t>(id);
        // Rows are numbered from 1 in the order given, so the third row of the vector is order row
        // 3. The tests rely on this when they check order_row.
        rows[i].head.number = static_cast<std::int16_t>(i + 1);
        must(db::append(rows[i]));
    }
    return id;
}

// A customer order carries two numbers: the record number, which put_order returns, and this
// progressive, which the caller picks and may give to two orders.
DBORRecord customer_head(OrderStateFlags state, std::int32_t progressive = 0) {
    DBORRecord head{};
    head.customer = "C00001";
    head.agent = "AG1";
    head.state = state;
    head.progressive = progressive;
    return head;
}

/// The store of rows of a movement window of that type, as its handler prepares it: 100 blank entries.
class MovementRows {
public:
    // The page is a plain byte buffer, so it gets its full size first and then an entry is
    // constructed in place at each stride. Resizing it after that could move the entries. The lots
    // get the same count, so that one row index serves both.
    explicit MovementRows(MovementType type) {
        archive.code = DBMVRecord::archive_code;
        archive.record_type = static_cast<int>(type);
        archive.page_row_stride = static_cast<int>(sizeof(MovementRowEntry));
        archive.window.page_rows.resize(sizeof(MovementRowEntry) * movement_page_rows);
        archive.window.page_rows_allocated = movement_page_rows;
        for (int row = 0; row < movement_page_rows; ++row)
            new (archive.window.page_rows.data() + row * sizeof(MovementRowEntry)) MovementRowEntry{};
        movement_state(archive).lots.resize(movement_page_rows);
    }

    MovementWindowState& state() { return movement_state(archive); }
    // Entries count from 0, while order rows and the rows of the window's forms count from 1.
    MovementRowEntry& operator[](int row) { return row_entry(archive, row); }

    ArchiveDesc archive;
};

class OrderFill : public EmptyArchiveProgram {
protected:
    // VITE is counted in pieces with a carton of twelve as its second unit; DADO has no second
    // unit and a factor of 0. Tests use VITE wherever a conversion matters, and any other code,
    // such as NESSUNO, is an article that does not exist.
    OrderFill() {
        driver.call([] {
            // Both tuples must have the same element types for the braced list to be deduced, so
            // DADO spells out an empty second unit and a zero factor.
            for (const auto& [code, unit, second_unit, factor] :
                 {std::tuple{"VITE", "PZ", "CT", 12}, std::tuple{"DADO", "PZ", "", 0}}) {
                DBMGRecord article{};
                article.code = code;
                article.description = std::string("Articolo ") + code;
                article.unit = unit;
                article.second_unit = second_unit;
                article.unit_factor = pieces(factor);
                article.category = "VIT";
                ASSERT_OK(db::append(article));
            }
        });
    }

    // Brings the session's status up to date before changing it, then writes it. The change has to
    // come between the two calls: made earlier it could be overwritten by the update, made later
    // it would not be stored.
    void set_status(const std::function<void(SystemStatus&)>& change) {
        SystemStatus& status = session().status;
        ASSERT_OK(QRMUpdate_Local_Systatus(status));
        change(status);
        ASSERT_OK(QRMWrite_Systatus(status));
    }
};

TEST_F(OrderFill, TheNumberTypedFindsAnOrderThatIsConfirmedAndStillOpen) {
    driver.call([&] {
        // The draft and the confirmed order share progressive 30, with the draft stored first, so
        // a search by progressive that settled for the first match would report an unconfirmed
        // order instead of finding the other.
        const RecordId draft = put_order(customer_head(OrderStateFlags::None, 30), std::vector<DBRORow>{});
        const RecordId confirmed = put_order(customer_head(OrderStateFlags::Confirmed, 30), std::vector<DBRORow>{});
        const RecordId done = put_order(customer_head(OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled, 31),
                                        std::vector<DBRORow>{});
        // Progressive 32 belongs to a draft alone, so here the search has nothing better to turn
        // to and must answer that the order is not confirmed.
        put_order(customer_head(OrderStateFlags::None, 32), std::vector<DBRORow>{});
        DBAQRecord supplier{};
        supplier.state = OrderStateFlags::Confirmed;
        // Supplier orders live in their own archive with their own numbering, so this number may
        // also be that of a customer order. The unload case therefore adds 10 to it, to be past
        // the few customer orders stored here.
        const RecordId purchase = put_order(supplier, std::vector<DBRARow>{});
        const auto number = [](RecordId id) { return static_cast<std::int32_t>(id); };

        const struct {
            std::string_view case_name;
            OrderRecall recall;
            MovementType type;
            std::int32_t number;
            ErrorCode expected;
            RecordId found;
        } cases[] = {
            {"by number, confirmed", OrderRecall::ByInternalNumber, MovementType::Unload, number(confirmed), ok,
             confirmed},
            {"by number, a draft", OrderRecall::ByInternalNumber, MovementType::Unload, number(draft),
             msg::order_not_confirmed, 0},
            {"by number, fulfilled", OrderRecall::ByInternalNumber, MovementType::Unload, number(done),
             msg::order_already_fulfilled, 0},
            {"a supplier's number for an unload", OrderRecall::ByInternalNumber, MovementType::Unload,
             number(purchase) + 10, msg::order_not_found, 0},
            {"a supplier's order for a load", OrderRecall::ByInternalNumber, MovementType::Load, number(purchase), ok,
             purchase},
            {"by progressive, the draft gives way", OrderRecall::ByProgressiveNumber, MovementType::Unload, 30, ok,
             confirmed},
            {"by progressive, fulfilled", OrderRecall::ByProgressiveNumber, MovementType::Unload, 31,
             msg::order_already_fulfilled, 0},
            {"by progressive, a draft with no other", OrderRecall::ByProgressiveNumber, MovementType::Unload, 32,
             msg::order_not_confirmed, 0},
        };
        // A found of 0 marks a case that must fail; for those the error code alone is compared,
        // not what the order holds.
        for (const auto& [name, recall, type, typed, expected, found] : cases) {
            // Both settings are changed together, so that a case does not depend on which of them
            // the movement type reads.
            set_status([recall](SystemStatus& status) {
                status.customer_order_recall = recall;
                status.supplier_order_recall = recall;
            });
            // Declared inside the loop, so that an order found by one case cannot make the next
            // one pass.
            OrderToFill order;
            EXPECT_EQ(find_order_to_fill(type, typed, order), expected) << name;
            if (found != 0) {
                // The result holds a head of each kind and is_supplier tells which one was filled,
                // so the number must be read from that one.
                const RecordId id =
                    order.is_supplier ? order.supplier.head.number.get() : order.customer.head.number.get();
                EXPECT_EQ(id, found) << name;
                EXPECT_EQ(order.is_supplier, type == MovementType::Load) << name;
            }
        }
    });
}

TEST_F(OrderFill, EachRowStillToDeliverBecomesARowAfterThoseTyped) {
    driver.call([&] {
        // Two cartons of twelve: the row keeps its quantity of 2 in its own unit, while the stock
        // sees 24 pieces.
        DBRORow cartons = order_row<DBRORow>("VITE", 2);
        cartons.unit = "CT";
        // Of the five rows, three give nothing: row 1 is fully delivered (10 less 10), row 2 has
        // no quantity, and row 4 names an article that is not in the archive. Rows 3 and 5 remain,
        // hence the 2 returned.
        const RecordId id = put_order(customer_head(OrderStateFlags::Confirmed),
                                      std::vector<DBRORow>{order_row<DBRORow>("DADO", 10, 10),  //
                                                           order_row<DBRORow>("#nota", 0),      //
                                                           order_row<DBRORow>("VITE", 8, 2, 1), //
                                                           order_row<DBRORow>("NESSUNO", 4),    //
                                                           cartons});
        DBORRecord order;
        ASSERT_OK(db::read(order, id));

        MovementRows rows(MovementType::Unload);
        // A row already typed occupies entry 0, so the order's rows must start at entry 1 and
        // leave this one alone.
        rows[0].shown.rmca = "DADO";
        rows[0].shown.rmqt = rows[0].fiscal_quantity = pieces(1);
        EXPECT_EQ(add_customer_order_rows(rows.state(), order, DayNumber()), 2);

        const MovementRowEntry& screws = rows[1];
        EXPECT_EQ(screws.shown.rmca, Text<16>("VITE"));
        EXPECT_EQ(screws.shown.rmde, Text<40>("Articolo VITE"));
        EXPECT_EQ(screws.shown.rmno.get(), static_cast<std::int32_t>(id));
        // The number is the row's place in the order, not its place among the rows added. The save
        // needs it to find the order row to fulfil.
        EXPECT_EQ(screws.order_row.get(), 3);
        EXPECT_EQ(screws.shown.rmqt, pieces(5)) << "ordered less delivered less not deliverable";
        EXPECT_EQ(screws.fiscal_quantity, pieces(5));
        EXPECT_EQ(screws.shown.rmva.second, euro(3).second);
        // The row's value is worked out from the quantity left, not the one ordered: 5 pieces at 3
        // make 15, where 8 would make 24.
        EXPECT_EQ(screws.shown.rmvt.second, euro(15).second);
        EXPECT_EQ(screws.agent, Text<4>("AG1"));
        EXPECT_EQ(screws.reference, Text<30>("Rif. cliente"));
        EXPECT_EQ(screws.vat_code, Text<4>("22"));
        EXPECT_EQ(screws.category, Text<6>("VIT"));

        EXPECT_EQ(rows[2].order_row.get(), 5);
        EXPECT_EQ(rows[2].shown.rmqt, pieces(2));
        EXPECT_EQ(rows[2].fiscal_quantity, pieces(24)) << "two cartons of twelve";
        // Skipped order rows leave no gap and no trailing entry: after the typed row and the two
        // added, the next entry is still blank.
        EXPECT_TRUE(rows[3].shown.rmca.is_blank());
        // The sum goes by fiscal quantity, in pieces: 5 and 24 make 29. Adding the quantities
        // shown would give 7, mixing pieces with cartons.
        EXPECT_EQ(sum_article_quantity_in_rows(rows.archive, Text<16>("VITE")), pieces(29));
    });
}

TEST_F(OrderFill, ASupplierOrderGivesItsRowsWithoutAnAgent) {
    driver.call([&] {
        DBAQRecord head{};
        head.state = OrderStateFlags::Confirmed;
        const RecordId id = put_order(head, std::vector<DBRARow>{order_row<DBRARow>("VITE", 10, 4)});
        // Reads the stored head back into the same variable, since the rows are looked up and
        // labelled by its number, which put_order gave to its own copy.
        ASSERT_OK(db::read(head, id));
        MovementRows rows(MovementType::Load);
        EXPECT_EQ(add_supplier_order_rows(rows.state(), head, DayNumber()), 1);
        EXPECT_EQ(rows[0].shown.rmqt, pieces(6));
        // The entry on the page holds the plain order number. The stored movement row is the one
        // that carries 0x40000000 as well, as the window test checks.
        EXPECT_EQ(rows[0].shown.rmno.get(), static_cast<std::int32_t>(id)) << "the supplier bit comes at the save";
        EXPECT_TRUE(rows[0].agent.is_blank());
    });
}

/// With the stock check on, a customer's order delivers at most what the exit title holds, less what the movement
/// takes of it already; in part only when the order allows it. The stock is in pieces, and a row in cartons of twelve
/// is given the whole hundredths of a carton that it holds.
TEST_F(OrderFill, TheStockOfTheTitleLimitsWhatACustomerOrderDelivers) {
    driver.call([&] {
        // Set once for the whole table, since the cases vary the stock and the order but not this
        // setting.
        set_status([](SystemStatus& status) { status.checks_stock_on_fulfilment = std::int16_t{1}; });
        const RecordId article_id = must(db::find_id(ArticleKey::by_code, Text<16>("VITE")));
        const auto hundredths = [](int count) { return Quantity::from_units(count, 2); };
        // With 5 in stock and 2 typed, 3 pieces are left to give. In cartons, 5 pieces are 0.4166
        // of a carton and give 0.41, as 0.42 would take 5.04 pieces. With 30 in stock and 7 typed,
        // 23 pieces give 1.91, as 1.92 would take 23.04. Without partial delivery, two cartons
        // need 24 pieces: 5 in stock give no row, 30 give both cartons.
        const struct {
            int stock;
            YesNo partial;
            std::string_view unit;
            int ordered;
            int typed;
            Quantity expected;
        } cases[] = {
            {5, YesNo::Yes, "PZ", 8, 0, pieces(5)},
            {5, YesNo::No, "PZ", 8, 0, {}},
            {5, YesNo::Yes, "PZ", 8, 2, pieces(3)},
            {5, YesNo::Yes, "PZ", 8, 5, {}},
            {5, YesNo::No, "CT", 2, 0, {}},
            {5, YesNo::Yes, "CT", 8, 0, hundredths(41)},
            {30, YesNo::No, "CT", 2, 0, pieces(2)},
            {30, YesNo::Yes, "CT", 8, 0, hundredths(250)},
            {30, YesNo::Yes, "CT", 8, 7, hundredths(191)},
        };
        for (const auto& [stock, partial, unit, ordered, typed, expected] : cases) {
            const std::string name = std::to_string(ordered) + " " + std::string(unit) + " of " +
                                     std::to_string(stock) + " in stock, " + std::to_string(typed) + " typed";
            // Rewrites the same article for each case, so the stock does not carry over. The
            // article must also be marked as stocked for the limit to have a quantity to go by.
            ASSERT_OK(db::modify<DBMGRecord>(article_id, [stock](DBMGRecord& article) {
                article.is_stocked = YesNo::Yes;
                article.stock[0].latest.in_deposit[0] = pieces(stock);
            }));
            DBORRecord head = customer_head(OrderStateFlags::Confirmed);
            head.partial_fulfilment = partial;
            DBRORow row = order_row<DBRORow>("VITE", ordered);
            row.unit = Text<4>(unit);
            // Orders of earlier cases stay in the archive; each case works on its own, reached
            // through the number of the head read back below.
            const RecordId id = put_order(head, std::vector<DBRORow>{row});
            ASSERT_OK(db::read(head, id));
            // A new page for each case, because a row left from the one before would count as
            // stock already taken.
            MovementRows rows(MovementType::Unload);
            if (typed > 0) {
                rows[0].shown.rmca = "VITE";
                // Both quantities are set, as for a row in the article's own unit, where they are
                // equal; the fiscal one is in the unit of the stock.
                rows[0].shown.rmqt = rows[0].fiscal_quantity = pieces(typed);
            }
            // The added row goes right after the typed one when there is one, otherwise into the
            // first entry.
            const int first = typed > 0 ? 1 : 0;
            EXPECT_EQ(add_customer_order_rows(rows.state(), head, DayNumber()), expected.is_zero() ? 0 : 1) << name;
            if (!expected.is_zero())
                EXPECT_EQ(rows[first].shown.rmqt, expected) << name;
            else
                EXPECT_TRUE(rows[first].shown.rmca.is_blank()) << name;
        }
    });
}

/// Supplier F00001's order 57 for 10 pieces of VITE, 4 of them received, counted in the article's quantity on order.
class OrderFillWindow : public OrderFill {
protected:
    // The base constructor has run by now, so VITE is already in the archive and can be looked up
    // by its code.
    OrderFillWindow() {
        driver.call([&] {
            TBCMRecord causal{};
            causal.code = Text<4>("CAR");
            causal.description = Text<40>("Carico da fornitore");
            causal.goods = CausalGoods::Own;
            causal.type = StockCausalType::Purchase;
            ASSERT_OK(db::append(causal));
            DBCFRecord supplier{};
            supplier.code = Text<6>("F00001");
            supplier.name = Text<40>("Fornitore Beta");
            ASSERT_OK(db::append(supplier));
            const RecordId screws = must(db::find_id(ArticleKey::by_code, Text<16>("VITE")));
            // Set by hand to match the order stored below: 10 ordered less 4 received leave 6.
            // Receiving those 6 must then bring it to exactly zero.
            ASSERT_OK(db::modify<DBMGRecord>(screws,
                                             [](DBMGRecord& article) { article.ordered_from_suppliers = pieces(6); }));

            SystemStatus& status = session().status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            // The counter has to be written before the order is stored: the next supplier order
            // then gets 57, the number the tests type as text.
            status.last_supplier_order = 56;
            ASSERT_OK(QRMWrite_Systatus(status));
            DBAQRecord head{};
            head.supplier = "F00001";
            head.causal = "CAR";
            head.entry_warehouse = "01";
            head.entry_deposit = "01";
            head.state = OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled;
            DBRARow row = order_row<DBRARow>("VITE", 10, 4);
            // Counted marks the row as part of the article's quantity on order, in agreement with
            // the 6 set above; the flag must survive both the fulfilment and its undoing.
            row.flags = OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled;
            order = put_order(head, std::vector<DBRARow>{row});
        });
        // An EXPECT, because GoogleTest's fatal assertions return from the function and cannot be
        // used directly in a constructor.
        EXPECT_EQ(order, 57);
    }

    /// A new load in the movement window, dated today, with a supplier typed when one is given.
    DialogDriver new_load(std::string_view supplier = {}) {
        DialogDriver window = open_table("DBMV"_cc, RecordCommand::New);
        FormDriver head(driver, window);
        head.enter("MVDT", DTDateToText(DTToday(), DateText::Separators | DateText::FullYear));
        driver.key("Tab");
        if (!supplier.empty()) {
            head.enter("MVCF", supplier);
            driver.key("Tab");
        }
        return window;
    }

    RecordId order = 0;
};

/// The whole way through the window: the number of a supplier order typed into a load fills its head and a row of
/// what is left to receive; the save fulfils the order row, the order and the article's quantity on order, and the
/// movement's deletion takes them back.
TEST_F(OrderFillWindow, ALoadFilledFromASupplierOrderFulfilsItAndItsDeletionTakesItBack) {
    DialogDriver window = new_load();
    FormDriver head(driver, window);
    // Leaving the number field is what starts the fill; the checks after it look at the head first
    // and then at the rows.
    head.enter("MVNO", "57");
    driver.key("Tab");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    EXPECT_EQ(head.text("MVCF"), "F00001");
    EXPECT_EQ(head.text("MVCS"), "CAR");
    EXPECT_EQ(head.text("MVME"), "01");
    FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.text("RMCA", 1), "VITE");
    EXPECT_EQ(rows.text("RMNO", 1), "57");
    EXPECT_EQ(rows.text("RMCA", 2), "");
    // The form's row 1 is entry 0 of the page. The quantity is read from the entry itself: 10
    // ordered less 4 received.
    driver.call([] { EXPECT_EQ(row_entry(*find_archive_desc("DBMV"_cc), 0).shown.rmqt, pieces(6)); });

    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    driver.call([&] {
        DBRARow stored;
        ASSERT_OK(db::required(
            db::find(stored, SupplierOrderRowKey::by_master, static_cast<std::int32_t>(order), std::int16_t{1})));
        // The 6 received now join the 4 from before. PartlyFulfilled gives way to Fulfilled on
        // both the row and the order, so the two flags are not expected together.
        EXPECT_EQ(stored.delivered, pieces(10));
        EXPECT_EQ(stored.flags.get(), OrderRowFlags::Counted | OrderRowFlags::Fulfilled);
        DBAQRecord fulfilled;
        ASSERT_OK(db::read(fulfilled, order));
        EXPECT_EQ(fulfilled.state.get(), OrderStateFlags::Confirmed | OrderStateFlags::Fulfilled);
        DBMGRecord article;
        ASSERT_OK(db::required(db::find(article, ArticleKey::by_code, Text<16>("VITE"))));
        EXPECT_TRUE(article.ordered_from_suppliers.is_zero());

        // The window does not hand the test the number of the movement it saved, so the archive is
        // scanned for it. The loop keeps the last one read, which is the only one here. The status
        // is checked afterwards, since a scan that failed would otherwise look like an empty
        // archive.
        db::Scan<DBMVRecord> movements(StockMovementKey::by_number);
        RecordId movement = 0;
        for (const DBMVRecord& stored_movement : movements)
            movement = stored_movement.head.number.get();
        ASSERT_OK(movements.status());
        ASSERT_NE(movement, 0);
        std::vector<DBRMRow> moved;
        ASSERT_OK(db::read_rows(moved, movement));
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].order.get(), 0x40000000 + 57) << "a supplier's order";
        EXPECT_EQ(moved[0].order_row.get(), 1);

        // Removing the movement must undo exactly its own share: 10 less 6 returns to the 4
        // delivered before it, not to zero, so row and order go back to partly fulfilled and 6
        // pieces are on order again.
        ASSERT_OK(db::remove<DBMVRecord>(movement));
        ASSERT_OK(db::required(
            db::find(stored, SupplierOrderRowKey::by_master, static_cast<std::int32_t>(order), std::int16_t{1})));
        EXPECT_EQ(stored.delivered, pieces(4));
        EXPECT_EQ(stored.flags.get(), OrderRowFlags::Counted | OrderRowFlags::PartlyFulfilled);
        ASSERT_OK(db::read(fulfilled, order));
        EXPECT_EQ(fulfilled.state.get(), OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled);
        ASSERT_OK(db::required(db::find(article, ArticleKey::by_code, Text<16>("VITE"))));
        EXPECT_EQ(article.ordered_from_suppliers, pieces(6));
    });
}

/// With the row detail page on show, the fill shows the first row's detail and the movement's totals at once.
TEST_F(OrderFillWindow, TheDetailPageOnShowShowsTheFirstRowAndTheTotals) {
    DialogDriver window = new_load();
    // The page is chosen before the number is typed, so its fields are already on screen and blank
    // when the fill happens, and must be refreshed by it.
    window.choose("MOST", "Dettaglio della riga");
    FormDriver head(driver, window);
    head.enter("MVNO", "57");
    driver.key("Tab");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    FormDriver detail(driver, window, "FM03");
    EXPECT_EQ(detail.text("MVQF"), "6,00");
    // The total equals the row's quantity because the order gives a single row.
    EXPECT_EQ(detail.text("MVTQ"), "6,00");
    EXPECT_EQ(detail.text("MVRO"), "1");
}

/// What the number typed into a load can meet short of a filled movement: no such order, one not confirmed, one with
/// nothing left to receive, whose head still comes in, and one whose causal is not a load's, whose terms still come in.
TEST_F(OrderFillWindow, AnOrderThatCannotFillTheLoadSaysWhy) {
    std::int32_t draft = 0;
    std::int32_t received = 0;
    std::int32_t other_causal = 0;
    driver.call([&] {
        TBCMRecord sale{};
        sale.code = Text<4>("VEN");
        sale.description = Text<40>("Vendita a cliente");
        sale.goods = CausalGoods::Own;
        sale.type = StockCausalType::Sale;
        ASSERT_OK(db::append(sale));
        DBAQRecord head{};
        head.supplier = "F00001";
        head.causal = "CAR";
        head.payment_term = "R30";
        // One head is reused for three orders, changed between calls; put_order takes a copy, so a
        // later change does not touch an order already stored. This first one has no state set,
        // which makes it unconfirmed.
        draft = static_cast<std::int32_t>(put_order(head, std::vector<DBRARow>{order_row<DBRARow>("VITE", 10)}));
        // The state still says partly fulfilled while the row has 10 of 10 delivered, so the order
        // passes the check on its head and turns out to be empty only when its rows are read.
        head.state = OrderStateFlags::Confirmed | OrderStateFlags::PartlyFulfilled;
        received = static_cast<std::int32_t>(put_order(head, std::vector<DBRARow>{order_row<DBRARow>("VITE", 10, 10)}));
        // This order has 10 pieces left, so the causal, of type Sale, is the one thing that stops
        // it. Its row must not be added even so.
        head.causal = "VEN";
        other_causal = static_cast<std::int32_t>(put_order(head, std::vector<DBRARow>{order_row<DBRARow>("VITE", 10)}));
    });
    // The last two columns tell how far the fill went. The unusable causal stops it with the
    // payment term in and the supplier still blank, while the order with nothing left brings in
    // both.
    const struct {
        std::string_view case_name;
        std::int32_t number;
        std::string_view says;
        std::string_view supplier;
        std::string_view payment;
    } cases[] = {
        {"no such order", 99, "L'ordine indicato non esiste: controllarne il numero", "", ""},
        {"not confirmed", draft, "non è confermato", "", ""},
        {"nothing left to receive", received, "non ha più nulla da evadere", "F00001", "R30"},
        {"a causal that is not a load's", other_causal, "non è adatta a questo tipo di documento", "", "R30"},
    };
    for (const auto& [name, number, says, supplier, payment] : cases) {
        DialogDriver window = new_load();
        FormDriver head(driver, window);
        head.enter("MVNO", std::to_string(number));
        driver.key("Tab");
        ASSERT_TRUE(driver.alert()) << name;
        EXPECT_THAT(driver.alert()->text, testing::HasSubstr(std::string(says))) << name;
        driver.answer("Correggi");
        // One answer must be enough: a second message straight after the first would mean that the
        // refusal was raised twice.
        ASSERT_FALSE(driver.alert()) << name << ": " << driver.alert()->text;
        EXPECT_EQ(head.text("MVCF"), supplier) << name;
        EXPECT_EQ(head.text("MVPG"), payment) << name;
        EXPECT_EQ(FormDriver(driver, window, "FM02").text("RMCA", 1), "") << name;
        window.press("Annulla");
        // Whether closing asks for confirmation depends on what the case left in the head, so the
        // question is answered if it comes. The window must be gone before the next case opens
        // another.
        if (driver.alert())
            driver.answer("Continua");
    }
}

/// A load that names another supplier asks first: "Correggi" leaves the movement as it is, "Prosegui" keeps its
/// head and adds the order's rows.
TEST_F(OrderFillWindow, AnOrderOfAnotherSupplierIsAskedAboutFirst) {
    driver.call([] {
        DBCFRecord other{};
        other.code = Text<6>("F00002");
        other.name = Text<40>("Fornitore Gamma");
        ASSERT_OK(db::append(other));
    });
    // The same order serves both answers, because neither round saves: it still has its 6 pieces
    // to receive when the second one starts.
    for (const std::string_view answer : {"Correggi", "Prosegui"}) {
        DialogDriver window = new_load("F00002");
        FormDriver head(driver, window);
        head.enter("MVNO", "57");
        driver.key("Tab");
        ASSERT_TRUE(driver.alert()) << answer;
        EXPECT_THAT(driver.alert()->text, testing::HasSubstr("altro cliente o fornitore"));
        driver.answer(answer);
        ASSERT_FALSE(driver.alert()) << driver.alert()->text;
        EXPECT_EQ(head.text("MVCF"), "F00002") << answer;
        // The order's causal is CAR, so a blank field shows that its head was not brought in, even
        // when its rows were.
        EXPECT_EQ(head.text("MVCS"), "") << answer;
        EXPECT_EQ(FormDriver(driver, window, "FM02").text("RMCA", 1), answer == "Prosegui" ? "VITE" : "") << answer;
        window.press("Annulla");
        // Here the question is required, unlike in the test before: the supplier typed is already
        // an unsaved change, whichever answer was given.
        ASSERT_TRUE(driver.alert()) << "what was filled is not stored";
        driver.answer("Continua");
    }
}

} // namespace
