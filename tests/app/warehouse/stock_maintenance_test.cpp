// The take-over of the stock, the resets of the progressives and the rotation index, on the preset company with a
// few movements posted in two warehouses.
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "app/shell/session_area.h"
#include "app/warehouse/utilities/resets.h"
#include "app/warehouse/utilities/rotation.h"
#include "app/warehouse/utilities/stock_check.h"
#include "app/warehouse/utilities/take_over.h"
#include "database/database.h"
#include "database/posting/orders/order_state.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/orders/dbor.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/warehouse/stock_utilities.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <stdexcept>

namespace {

class StockMaintenance : public testing::Test {
protected:
    StockMaintenance() {
        start_on_preset_archive(driver);
        driver.call([this] {
            add_bare_archive_handlers({DBMVRecord::archive_code});
            (void)close_database();
            open_database();
            SystemStatus status;
            must(db::read(status, db::current_company()));
            year_ = status.vat_year.get();
            for (const char* code : {"VITE", "DADO"}) {
                db::Request<DBMGRecord> article;
                article.record.code = Text<16>(code);
                article.record.description = Text<40>(code);
                article.record.type = ArticleType::Standard;
                article.record.is_stocked = YesNo::Yes;
                must(article.insert());
            }
            db::Request<TBMARecord> warehouse;
            warehouse.record.code = "02";
            warehouse.record.description = Text<40>("Deposito");
            must(warehouse.insert());
        });
    }

    DayNumber day(int month, int day) const { return *day_from_calendar({year_, month, day}); }

    RecordId store(bool load, DayNumber date, std::string_view warehouse, std::string_view article, int quantity,
                   std::int32_t order = 0, int fiscal_quantity = 0) {
        RecordId id = 0;
        driver.call([&] {
            db::Request<DBMVRecord> movement;
            DBMVRecord& head = movement.record;
            head.date = date;
            head.causal = load ? "CF" : "SC";
            head.type = load ? MovementType::Load : MovementType::Unload;
            (load ? head.entry_warehouse : head.exit_warehouse) = Text<2>(warehouse);
            (load ? head.entry_deposit : head.exit_deposit) = "01";
            DBRMRow row{};
            row.article = Text<16>(article);
            row.quantity = row.fiscal_quantity = Quantity::from_units(quantity, 0);
            if (fiscal_quantity != 0)
                row.fiscal_quantity = Quantity::from_units(fiscal_quantity, 0);
            row.unit_value.second = row.fiscal_unit_value.second = Amount::from_units(250, 2);
            row.order = order;
            row.order_row = static_cast<std::int16_t>(order != 0 ? 1 : 0);
            movement.rows = {row};
            id = must(movement.insert());
        });
        return id;
    }

    DBMGRecord article(std::string_view code, std::string_view warehouse, RecordId* id = nullptr) {
        DBMGRecord record;
        driver.call([&] {
            const RecordId found =
                must(db::find(record, warehouse_from_code(warehouse), ArticleKey::by_code, Text<16>(code)));
            if (id)
                *id = found;
        });
        return record;
    }

    std::vector<DBMGRecord> articles() {
        std::vector<DBMGRecord> all;
        for (const char* warehouse : {"01", "02"})
            for (const char* code : {"VITE", "DADO"})
                all.push_back(article(code, warehouse));
        return all;
    }

    int movements() {
        int count = 0;
        driver.call([&] { count = static_cast<int>(must(db::count(DBMVRecord::archive_code))); });
        return count;
    }

    void close_cards(DayNumber until) {
        driver.call([&] {
            SystemStatus status;
            must(QRMUpdate_Local_Systatus(status));
            status.last_closed_stock_day = until;
            must(QRMWrite_Systatus(status));
        });
    }

    int stock_check_lines() {
        StockCheckResult result{.outcome = PrintOutcome::Refused};
        driver.call([&] { result = run_stock_check(false, sandbox_path("verifica.txt").string()); });
        EXPECT_EQ(result.outcome, PrintOutcome::Completed);
        return result.different;
    }

    Driver driver{moxal_main_proc};
    int year_ = 0;
};

bool same_stock(const DBMGRecord& a, const DBMGRecord& b) {
    const CompanyRules rules;
    return compute_stock_quantity(rules, a.stock[0].latest) == compute_stock_quantity(rules, b.stock[0].latest) &&
           !compare_article_stock(rules, a, b).any();
}

TEST_F(StockMaintenance, TheTakeOverFoldsTheMovementsUpToTheDayAndKeepsEveryStock) {
    for (int month = 1; month <= 9; ++month) {
        store(true, day(month, 3), month % 2 ? "01" : "02", "VITE", 10 + month);
        store(false, day(month, 20), month % 2 ? "02" : "01", "VITE", 3);
        store(true, day(month, 10), "01", "DADO", 4);
    }
    // A customer's order whose row a sale before the day fulfilled in part.
    std::int32_t order = 0;
    driver.call([&] {
        DBORRecord head{};
        head.state = OrderStateFlags::Confirmed;
        head.status = db::order_status_of(OrderStateFlags::Confirmed);
        order = static_cast<std::int32_t>(must(db::append(head)));
        DBRORow line{};
        line.head.master = order;
        line.head.number = 1;
        line.article = "DADO";
        line.quantity = line.fiscal_quantity = Quantity::from_units(10, 0);
        line.flags = OrderRowFlags::Counted;
        must(db::append(line));
    });
    store(false, day(4, 15), "01", "DADO", 2, order, 5);
    // A sale that names the row but holds another article, which the order has no row of, delivers nothing.
    store(false, day(4, 16), "01", "VITE", 3, order);
    const auto order_row = [&] {
        DBRORow row;
        driver.call([&] { must(db::required(db::find(row, CustomerOrderRowKey::by_master, order, std::int16_t{1}))); });
        return row;
    };
    ASSERT_EQ(order_row().delivered, Quantity::from_units(2, 0));

    const DayNumber june = day(6, 30);
    const std::vector<DBMGRecord> before = articles();
    const int all = movements();

    ErrorCode refused = ok;
    driver.call([&] { refused = check_takeover_day(DayNumber()); });
    EXPECT_EQ(refused, msg::takeover_day_missing);
    close_cards(day(5, 31));
    driver.call([&] { refused = run_stock_takeover(june); });
    EXPECT_EQ(refused, msg::takeover_after_closed_cards);
    EXPECT_EQ(movements(), all);

    // A failure half-way through leaves everything as it was, the server's flag included.
    close_cards(june);
    int steps = 0;
    driver.call([&] {
        EXPECT_THROW((void)run_stock_takeover(june,
                                              [&] {
                                                  if (++steps == 6)
                                                      throw std::runtime_error("injected");
                                              }),
                     std::runtime_error);
    });
    EXPECT_EQ(movements(), all);
    const std::vector<DBMGRecord> after_failure = articles();
    for (std::size_t n = 0; n < before.size(); ++n)
        EXPECT_EQ(std::memcmp(&after_failure[n], &before[n], sizeof(DBMGRecord)), 0) << n;
    driver.call([] { EXPECT_EQ(must(db::common_flags()) & 8, 0); });

    ErrorCode run = ER_BAD_CALL;
    driver.call([&] { run = run_stock_takeover(june); });
    ASSERT_OK(run);
    EXPECT_EQ(movements(), 9); // July to September
    // The order keeps what the sale delivered, as counted by the row's own quantity.
    EXPECT_EQ(order_row().delivered, Quantity::from_units(2, 0));
    EXPECT_EQ(order_row().delivered_elsewhere, Quantity::from_units(2, 0));
    const std::vector<DBMGRecord> after = articles();
    for (std::size_t n = 0; n < before.size(); ++n)
        EXPECT_TRUE(same_stock(after[n], before[n])) << n;
    // The taken-over totals hold the six months folded.
    EXPECT_EQ(article("DADO", "01").stock[0].taken_over.purchases.quantity, Quantity::from_units(24, 0));
    EXPECT_EQ(article("DADO", "01").stock[0].taken_over.sales.quantity, Quantity::from_units(5, 0));
    EXPECT_EQ(stock_check_lines(), 0);
    driver.call([&] {
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        EXPECT_EQ(status.stock_taken_over, june);
    });
}

TEST_F(StockMaintenance, ATakeOverDayIsBeforeTheFirstFiscalDocument) {
    close_cards(day(12, 31));
    driver.call([&] {
        DBDFRecord document{};
        document.date = day(3, 1);
        must(db::append(document));
        EXPECT_OK(check_takeover_day(day(2, 28)));
        EXPECT_EQ(check_takeover_day(day(3, 1)), msg::takeover_not_before_documents);
    });
}

TEST_F(StockMaintenance, TheRotationIndexWeighsEachDaysClosingStock) {
    // 100 held for 50 days, then 50 for 50 more after an unload of 50.
    const DayNumber start = day(3, 1);
    store(true, start, "01", "VITE", 100);
    store(false, start + 50, "01", "VITE", 50);
    store(false, start + 20, "02", "VITE", 10); // another warehouse's
    RecordId id = 0;
    DBMGRecord vite = article("VITE", "01", &id);
    driver.call([&] {
        must(db::modify<DBMGRecord>(
            id, [](DBMGRecord& stored) { stored.rotation_days = 100; }, warehouse_from_code("01")));
    });
    vite = article("VITE", "01", &id);
    RotationIndex result;
    std::vector<std::pair<int, int>> steps;
    driver.call([&] {
        ASSERT_OK(compute_rotation_index(company_rules(), vite, id, "01",
                                         {.year = FiscalYear::Current,
                                          .today = start + 100,
                                          .step = [&](int done, int total) { steps.emplace_back(done, total); }},
                                         result));
    });
    // The card's progress bar moves at each day with rows, of any warehouse.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 100}, {0, 100}, {20, 100}, {50, 100}, {100, 100}}));
    Quantity expected = Quantity::from_units(50, 0);
    must(DNDivide(ScaleRule::Accumulator, Rounding::Cut, Quantity::from_units(75, 0), expected));
    EXPECT_EQ(result.date, start + 100);
    EXPECT_EQ(DNCompare(result.index, Quantity::from_units(67, 2)), 0) << DNToText(result.index);
    EXPECT_EQ(DNCompare(article("VITE", "01").rotation[0].index, result.index), 0);

    // An article without rows gets 0, and is written.
    DBMGRecord dado = article("DADO", "01", &id);
    dado.rotation[0].index = Quantity::from_units(5, 0);
    driver.call([&] {
        must(db::put(dado, id, warehouse_from_code("01")));
        ASSERT_OK(compute_rotation_index(company_rules(), dado, id, "01",
                                         {.year = FiscalYear::Current, .today = start + 100}, result));
    });
    EXPECT_TRUE(article("DADO", "01").rotation[0].index.is_zero());
}

TEST(RotationIndex, EdgesGiveZero) {
    const CompanyRules rules;
    const DayNumber start(9000);
    const RotationDay unload{start + 5, Quantity::from_units(-5, 0), Quantity::from_units(5, 0)};
    const RotationDay empty_again{start + 5, Quantity::from_units(-10, 0), Quantity::from_units(10, 0)};
    struct Case {
        const char* name;
        Quantity opening;
        int days;
        std::vector<RotationDay> moves;
        Quantity expected;
    };
    const Case cases[] = {
        {"no days in the period", Quantity::from_units(10, 0), 0, {unload}, {}},
        {"no stock held", {}, 10, {}, {}},
        {"no unloads", Quantity::from_units(10, 0), 10, {}, {}},
        // 10 for 5 days and 5 for 5: an average of 7.5 over which 5 went.
        {"half unloaded", Quantity::from_units(10, 0), 10, {unload}, Quantity::from_units(67, 2)},
        {"emptied", Quantity::from_units(10, 0), 10, {empty_again}, Quantity::from_units(200, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quantity index = Quantity::from_units(1, 0);
        ASSERT_OK(rotation_index_of(rules, c.opening, start, start + c.days, c.moves, index));
        EXPECT_EQ(DNCompare(index, c.expected), 0) << DNToText(index);
    }
}

TEST(WarehouseResets, TheYearRowStaysWithinTheTen) {
    struct Case {
        int first, last, row;
    };
    for (const Case c :
         {Case{2020, 2023, 4}, Case{2020, 2017, 0}, Case{2020, 2019, 0}, Case{2010, 2025, 9}, Case{2020, 0, 0}}) {
        SystemStatus status{};
        status.first_inventory_year = static_cast<std::int16_t>(c.first);
        status.last_inventory_year = static_cast<std::int16_t>(c.last);
        EXPECT_EQ(inventory_row_to_reset(status), c.row) << c.first << " " << c.last;
    }
}

TEST_F(StockMaintenance, TheArticlesResetClearsTheReferenceWarehouseOnly) {
    store(true, day(3, 1), "01", "VITE", 7);
    store(true, day(3, 1), "02", "VITE", 9);
    driver.call([] { ASSERT_OK(run_warehouse_resets(WarehouseResets::Articles)); });
    EXPECT_TRUE(article("VITE", "01").stock[0].latest.purchases.quantity.is_zero());
    EXPECT_EQ(article("VITE", "02").stock[0].latest.purchases.quantity, Quantity::from_units(9, 0));
}

TEST_F(StockMaintenance, TheWindowsOpenFromTheMenu) {
    std::filesystem::create_directories(build_path("screenshots"));
    struct Window {
        FourCharCode command;
        const char* title;
        const char* file;
    };
    for (const auto& [command, title, file] :
         {Window{"VERG"_cc, "Verifica delle Giacenze", "verg"}, Window{"RIPG"_cc, "Ripresa delle giacenze", "ripg"},
          Window{"AZZM"_cc, "Azzeramenti di Magazzino", "azzm"},
          Window{"CIDR"_cc, "Calcolo Indice di Rotazione", "cidr"}}) {
        driver.menu(command);
        DialogDriver window(driver, driver.window(title));
        driver.screenshot(build_path("screenshots/stock_utilities_" + std::string(file) + ".png").string(),
                          window.window());
        window.press("Annulla");
    }
}

} // namespace
