// The purchase order generation on the preset company: an article short of its minimum stock and of what customers
// have committed is proposed and ordered from its supplier at the supplier's price; once that order is confirmed a
// second run proposes nothing; the weighted sales of a period cover the days of stock; an article whose supplier
// cannot be read is named, and no order is made for it.
#include "app/orders/purchase_generation/purchase_generation.h"
#include "app/program.h"
#include "app/shell/popup_lists.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/orders/dbaq.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

AmountPair euros(std::int64_t cents) { return {{}, Amount::from_units(cents, 2)}; }
// The scale is 0, so 7 becomes 7 whole pieces, printed as 7,00.
Quantity pieces(int count) { return Quantity::from_units(count, 0); }
// The result is dereferenced unchecked, so the day has to exist in March. The year is fixed at
// 2026, the year of the other dates in these tests.
DayNumber march(int day) { return *day_from_calendar({2026, 3, day}); }

// Each test starts on the preset company plus one document type, ZA, and one supplier, F00077. The
// helpers that touch the database directly, `add_article` and `supplier_orders`, have to run
// inside `driver.call`; `request` and `printed` enter it themselves and are called from outside.
// An automatic run stops at a question, so a test starts it in one call, answers, and looks at the
// outcome in a later one.
class PurchaseGeneration : public testing::Test {
protected:
    // A failed ASSERT inside the lambda leaves the lambda alone, not the constructor, so the steps
    // after it are skipped and the test body still runs.
    PurchaseGeneration() {
        start_on_preset_archive(driver);
        driver.call([] {
            TBTDRecord purchase{};
            purchase.code = Text<2>("ZA");
            purchase.description = Text<40>("Ordine a fornitore di prova");
            purchase.kind = DocumentKind::SupplierOrder;
            ASSERT_OK(db::append(purchase));
            // The lists are built after ZA is stored, because `request` looks the type up in the
            // list and not in the table.
            build_popup_lists();
            DBCFRecord supplier{};
            supplier.code = Text<6>("F00077");
            supplier.name = Text<40>("Viterie Verdi Spa");
            ASSERT_OK(db::append(supplier));
        });
    }

    /// An article listed and bought from the supplier at 2,00, with its minimum stock, minimum reorder and committed
    /// quantity; its stock in the first deposit title.
    static void add_article(std::string_view code, int stock, int minimum, int committed, int reorder,
                            std::string_view supplier = "F00077") {
        DBMGRecord article{};
        article.code = Text<16>(code);
        article.description = Text<40>(code);
        article.type = ArticleType::Standard;
        article.unit = Text<4>("PZ");
        article.is_stocked = YesNo::Yes;
        // Positions count from 1, so 1 names `suppliers[0]`, filled just below.
        article.active_supplier = 1;
        article.suppliers[0].code = Text<6>(supplier);
        article.suppliers[0].price = euros(200);
        article.list_price = euros(200);
        article.minimum_stock = pieces(minimum);
        article.minimum_reorder = pieces(reorder);
        // The committed quantity and the stock go on in a second write to the stored record. They
        // are plain figures here, with no order or movement behind them.
        const RecordId id = must(db::append(article));
        DBMGRecord stored{};
        ASSERT_OK(db::read(stored, id));
        stored.ordered_by_customers = pieces(committed);
        // The stock is kept by fiscal year, and the run finds it under the year that the session
        // has selected.
        stored.stock[static_cast<std::size_t>(session().fiscal_year)].latest.in_deposit[0] = pieces(stock);
        ASSERT_OK(db::put(stored, id));
    }

    // The day asked for, 14 March, comes back as the expected delivery of the rows ordered.
    GenaRequest request(GenaAnalysis analysis = GenaAnalysis::OrdersAndMinimum) {
        GenaRequest asked{.analysis = analysis};
        asked.selection.dord = march(14);
        std::int32_t position = 0;
        driver.call([&] { position = find_code_in_list("l_ta"_cc, "ZA"); });
        // The request carries the position of the type in the list, not its code. It is fixed
        // here, so a type removed afterwards is still asked for by its old position.
        asked.selection.aqtx = static_cast<std::int16_t>(position);
        return asked;
    }

    /// The article lines of the report: code, quantity to order, stock and required.
    std::vector<std::string> printed(const GenaRequest& asked, GenaFigures* figures = nullptr) {
        const std::string path = sandbox_path("gena.txt").string();
        // Every run writes to the same path. Without the removal, a run that prints nothing could
        // be read as the lines of the run before it. A missing file is no error here.
        std::filesystem::remove(path);
        GenaResult result;
        driver.call([&] { result = run_supplier_order_generation(asked, {}, path); });
        if (figures)
            *figures = result.figures;
        std::vector<std::string> lines;
        // Headings, totals and other articles are dropped by the first letter, so the articles of
        // these tests need codes that begin with Z. Cell 1, the description, is passed over; five
        // cells are needed because cell 4 is read.
        for (const TabSeparatedLine& line : read_tab_separated(path))
            if (line.size() >= 5 && line[0].starts_with("Z"))
                lines.push_back(line[0] + " " + line[2] + " " + line[3] + " " + line[4]);
        return lines;
    }

    static std::vector<DBAQRecord> supplier_orders() {
        std::vector<DBAQRecord> orders;
        db::Scan<DBAQRecord> scan(DBAQRecord::Key::by_number);
        // Each record is copied out, so the list does not depend on the scan. A null ends the
        // loop, and the status then tells whether the scan came to its end without an error.
        while (const DBAQRecord* order = scan.next())
            orders.push_back(*order);
        EXPECT_OK(scan.status());
        return orders;
    }

    Driver driver{moxal_main_proc};
};

// Both short articles need 8 + 4 = 12 and have 5, so 7 are missing. ZDADO has a minimum reorder of
// 10, which raises its 7 to 10; ZVITE has none and stays at 7. ZBULL has 20 against 12 and is not
// proposed. The lines come out by code, not in the order of storing.
TEST_F(PurchaseGeneration, MinimumStockAndCommittedAreOrderedOnceFromTheSupplier) {
    driver.call([] {
        add_article("ZVITE", 5, 8, 4, 0);
        add_article("ZDADO", 5, 8, 4, 10);
        add_article("ZBULL", 20, 8, 4, 0);
    });
    EXPECT_EQ(printed(request()), (std::vector<std::string>{"ZDADO 10,00 5,00 12,00", "ZVITE 7,00 5,00 12,00"}));

    // Automatic: the question is answered "Sì", and one order of both rows goes to the supplier, unconfirmed.
    GenaRequest automatic = request();
    automatic.automatic = true;
    GenaResult result;
    // The run is still waiting at its question when this call returns, so `result` is filled after
    // the answer and has to stay alive until then.
    driver.call([&] { result = run_supplier_order_generation(automatic, {}, sandbox_path("gena.txt").string()); });
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    // An empty call gives the program its turn to finish the run before `result` is read.
    driver.call([] {});
    EXPECT_EQ(result.figures.orders_made, 1);
    std::vector<DBAQRecord> orders;
    driver.call([&] { orders = supplier_orders(); });
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].supplier, "F00077");
    EXPECT_FALSE(has(orders[0].state.get(), OrderStateFlags::Confirmed));
    driver.call([&] {
        db::Request<DBAQRecord> order;
        // The scan gives the order's own record; loading it as a request by its id brings its rows
        // along.
        ASSERT_OK(order.load(must(db::find_id(DBAQRecord::Key::by_number, orders[0].head.number))));
        ASSERT_EQ(order.rows.size(), 2u);
        EXPECT_EQ(order.rows[0].head.number.get(), 1);
        EXPECT_EQ(order.rows[0].article, "ZDADO");
        EXPECT_EQ(order.rows[0].quantity, pieces(10));
        EXPECT_EQ(order.rows[1].quantity, pieces(7));
        EXPECT_EQ(order.rows[1].net_unit_price, euros(200)) << "the price the company buys at";
        EXPECT_EQ(order.rows[1].expected_delivery, march(14));
        // Confirmed, the order counts as on order, and nothing is left to propose.
        order.record.state = OrderStateFlags::Confirmed;
        // With the order confirmed ZVITE has 5 + 7 = 12 and ZDADO 5 + 10 = 15, both enough for the
        // 12 required.
        ASSERT_OK(order.update());
    });
    EXPECT_EQ(printed(request()), std::vector<std::string>{});
}

// From 1 February to 2 March there are 28 + 2 = 30 days, both ends counted. The 60 pieces sold
// make 2 a day, and 15 days of stock need 30. Minimum and committed are zero, so the sales alone
// explain the proposal.
TEST_F(PurchaseGeneration, WeightedSalesOfAPeriodCoverTheDaysOfStock) {
    driver.call([] {
        add_article("ZVITE", 0, 0, 0, 0);
        TBCMRecord causal{};
        causal.code = Text<4>("ZV");
        causal.description = Text<40>("Vendita di prova");
        causal.goods = CausalGoods::Own;
        causal.type = StockCausalType::Sale;
        // The movement below names this causal by its code, so the causal is stored first.
        ASSERT_OK(db::append(causal));
        db::Request<DBMVRecord> movement;
        movement.record.date = *day_from_calendar({2026, 2, 10});
        movement.record.causal = Text<4>("ZV");
        movement.record.type = MovementType::Unload;
        DBRMRow row{};
        row.article = Text<16>("ZVITE");
        row.quantity = pieces(60);
        movement.rows = {row};
        ASSERT_OK(movement.insert());
    });
    GenaRequest asked = request(GenaAnalysis::SalesPeriods);
    // One period with weight 100 leaves its average as it is; the other periods keep their
    // defaults.
    asked.periods[0] = {.enabled = true,
                        .from = *day_from_calendar({2026, 2, 1}),
                        .to = *day_from_calendar({2026, 3, 2}),
                        .weight = Decimal<6>::from_units(100, 0)};
    asked.stock_days = Decimal<6>::from_units(15, 0);
    EXPECT_EQ(printed(asked), (std::vector<std::string>{"ZVITE 30,00 0,00 30,00"}));
}

// The expected quantity is worked out from what the article holds once the order is stored: 8 +
// committed - 5, or 3 + committed. With 6 committed that would be 9,00.
TEST_F(PurchaseGeneration, TheCustomerEditionNamesTheOrdersBehindAnArticle) {
    std::int32_t number = 0;
    std::int64_t committed = 0;
    driver.call([&] {
        add_article("ZVITE", 5, 8, 0, 0);
        db::Request<DBORRecord> order;
        order.record.date = march(2);
        order.record.progressive = 5;
        order.record.customer = Text<6>("C00077");
        order.record.state = OrderStateFlags::Confirmed;
        DBRORow row{};
        row.article = Text<16>("ZVITE");
        row.quantity = pieces(6);
        row.fiscal_quantity = pieces(6);
        order.rows = {row};
        const RecordId id = must(order.insert());
        DBORRecord stored{};
        ASSERT_OK(db::read(stored, id));
        // The test sets no number on the order, so it takes the one found in the stored record to
        // recognise the order's line in the report.
        number = stored.head.number.get();
        DBMGRecord article{};
        ASSERT_GT(must(db::find(article, ArticleKey::by_code, Text<16>("ZVITE"))), 0);
        committed = DNToInteger(article.ordered_by_customers);
        // The flag is added to the others in the shared preferences, which outlast this call and
        // the run.
        program_prefs().client_flags =
            static_cast<std::uint16_t>(program_prefs().client_flags.get() | customer_edition_flag);
    });
    GenaRequest asked = request();
    asked.selection.ddat = march(1);
    const std::string path = sandbox_path("gena.txt").string();
    std::filesystem::remove(path);
    driver.call([&] { (void)run_supplier_order_generation(asked, {}, path); });
    // The flag is taken away before anything is checked, so a failing ASSERT further down cannot
    // leave it set.
    driver.call([] {
        program_prefs().client_flags =
            static_cast<std::uint16_t>(program_prefs().client_flags.get() & ~customer_edition_flag);
    });
    std::vector<std::string> lines;
    // `printed` would drop the order's line, which begins with a number. The two kinds of line
    // differ in their cells: code, description, quantity to order and stock for the article;
    // number, progressive, customer and quantity for the order.
    for (const TabSeparatedLine& line : read_tab_separated(path))
        if (line.size() >= 4 && (line[0].starts_with("Z") || line[0] == std::to_string(number)))
            lines.push_back(line[0] + " " + line[1] + " " + line[2] + " " + line[3]);
    // Recomputed from the article: 5 in stock against the minimum of 8 and what its orders commit.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ZVITE ZVITE " + std::to_string(3 + committed) + ",00 5,00") << lines[0];
    EXPECT_EQ(lines[1], std::to_string(number) + " 5 C00077 6,00");
}

TEST_F(PurchaseGeneration, ASupplierWhoseOrderIsNotStoredIsNamed) {
    driver.call([] { add_article("ZVITE", 0, 5, 0, 0); });
    // The request is made while ZA still exists, since its position is looked up here.
    GenaRequest automatic = request();
    automatic.automatic = true;
    // The type that the window offered is gone by the time the order is stored.
    driver.call([] {
        TBTDRecord type{};
        // The lookup is there for the id that the removal needs; the record it fills is not used.
        ASSERT_OK(db::remove<TBTDRecord>(must(db::find(type, DocumentTypeKey::by_code, Text<2>("ZA")))));
    });
    GenaResult result;
    driver.call([&] { result = run_supplier_order_generation(automatic, {}, sandbox_path("gena.txt").string()); });
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    ASSERT_TRUE(driver.alert()) << "the suppliers whose order was not stored";
    driver.answer("Correggi");
    driver.call([] {});
    EXPECT_EQ(result.figures.orders_made, 0);
    // The list holds supplier codes, unlike `without_supplier`, which holds article codes.
    EXPECT_EQ(result.figures.not_stored, std::vector<std::string>{"F00077"});
}

TEST_F(PurchaseGeneration, EachRowKeepsTheSuppliersCurrency) {
    driver.call([] {
        DBCFRecord supplier{};
        supplier.code = Text<6>("F00078");
        supplier.name = Text<40>("Bulloni Esteri Ltd");
        supplier.currency = Text<2>("ZU");
        // The supplier is stored before the article that names it. Its currency is the one thing
        // that sets it apart from F00077, whose currency is left empty.
        ASSERT_OK(db::append(supplier));
        add_article("ZVITE", 0, 5, 0, 0, "F00078");
    });
    GenaRequest automatic = request();
    automatic.automatic = true;
    driver.call([&] { run_supplier_order_generation(automatic, {}, sandbox_path("gena.txt").string()); });
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    // This call follows the answer, so it finds the order already stored and no empty call is
    // needed before it.
    driver.call([] {
        const std::vector<DBAQRecord> orders = supplier_orders();
        ASSERT_EQ(orders.size(), 1u);
        db::Request<DBAQRecord> order;
        ASSERT_OK(order.load(must(db::find_id(DBAQRecord::Key::by_number, orders[0].head.number))));
        ASSERT_EQ(order.rows.size(), 1u);
        EXPECT_EQ(order.rows[0].currency, "ZU");
    });
}

// F99999 is not stored by the fixture, and the article is short by 5, so it is proposed and then
// has nobody to be ordered from. The second alert reports it, and going on with "Continua" still
// makes no order.
TEST_F(PurchaseGeneration, AnArticleWhoseSupplierCannotBeReadIsNamedAndNotOrdered) {
    driver.call([] { add_article("ZVITE", 0, 5, 0, 0, "F99999"); });
    GenaRequest automatic = request();
    automatic.automatic = true;
    GenaResult result;
    driver.call([&] { result = run_supplier_order_generation(automatic, {}, sandbox_path("gena.txt").string()); });
    ASSERT_TRUE(driver.alert());
    driver.answer("Sì");
    ASSERT_TRUE(driver.alert()) << "the articles left without an order";
    driver.answer("Continua");
    driver.call([] {});
    EXPECT_EQ(result.figures.without_supplier, std::vector<std::string>{"ZVITE"});
    std::vector<DBAQRecord> orders;
    driver.call([&] { orders = supplier_orders(); });
    EXPECT_TRUE(orders.empty());
}

} // namespace
