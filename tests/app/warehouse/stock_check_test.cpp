// The stock check on the preset company: after a seeded mix of movements stored, changed and deleted through the
// postings in two warehouses, it finds nothing; an article spoiled by a raw write is listed, left alone by the
// provisional check and by the check without a print, and mended by the definitive one with what the inventory
// counted; and the comparison goes by value and leaves the last costs and days out.
#include "app/program.h"
#include "app/shell/database_opening.h"
#include "app/warehouse/utilities/stock_check.h"
#include "database/database.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/bare_archives.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <random>

namespace {

class StockCheckTest : public testing::Test {
protected:
    StockCheckTest() {
        start_on_preset_archive(driver);
        driver.call([this] {
            add_bare_archive_handlers({DBMVRecord::archive_code});
            (void)close_database();
            open_database();
            store_book();
        });
    }

    DayNumber march(int day) const { return *day_from_calendar({year_, 3, day}); }

    static DBRMRow row(std::string_view article, int quantity, int cents) {
        DBRMRow row{};
        row.article = Text<16>(article);
        row.quantity = row.fiscal_quantity = Quantity::from_units(quantity, 0);
        row.unit_value.second = row.fiscal_unit_value.second = Amount::from_units(cents, 2);
        return row;
    }

    /// Purchases, sales, transfers between titles and warehouses and goods of third parties of three articles, a
    /// kit among them; some changed afterwards and some deleted, all through the postings.
    void store_book() {
        SystemStatus status;
        must(db::read(status, db::current_company()));
        year_ = status.vat_year.get();
        for (const auto& [code, type] :
             {std::pair{"VITE", ArticleType::Standard}, {"DADO", ArticleType::Standard}, {"KIT", ArticleType::Kit}}) {
            db::Request<DBMGRecord> article;
            article.record.code = Text<16>(code);
            article.record.description = Text<40>(code);
            article.record.type = type;
            article.record.is_stocked = YesNo::Yes;
            must(article.insert());
        }
        db::Request<TBMARecord> warehouse;
        warehouse.record.code = "02";
        warehouse.record.description = Text<40>("Deposito");
        must(warehouse.insert());

        std::mt19937 random(49);
        const char* articles[] = {"VITE", "DADO", "KIT"};
        const char* places[] = {"01", "02"};
        std::vector<RecordId> stored;
        for (int step = 0; step < 80; ++step) {
            db::Request<DBMVRecord> movement;
            DBMVRecord& head = movement.record;
            head.date = march(1 + step / 3);
            const Text<2> one(places[random() % 2]), other(places[random() % 2]);
            switch (random() % 5) {
                case 0:
                    head.causal = "CF";
                    head.type = MovementType::Load;
                    head.entry_warehouse = one;
                    head.entry_deposit = "01";
                    break;
                case 1:
                    head.causal = "SC";
                    head.type = MovementType::Unload;
                    head.exit_warehouse = one;
                    head.exit_deposit = "01";
                    break;
                case 2:
                    head.causal = "ID";
                    head.type = MovementType::DepositTransfer;
                    head.exit_warehouse = head.entry_warehouse = one;
                    head.exit_deposit = "01";
                    head.entry_deposit = "02";
                    break;
                case 3:
                    head.causal = "TM";
                    head.type = MovementType::WarehouseTransfer;
                    head.exit_warehouse = one;
                    head.entry_warehouse = other;
                    head.exit_deposit = head.entry_deposit = "01";
                    break;
                default:
                    head.causal = "GIT";
                    head.type = MovementType::Load;
                    head.flags = MovementFlags::ThirdPartyGoods;
                    head.entry_warehouse = one;
                    head.entry_deposit = "50";
                    break;
            }
            const int rows = 1 + static_cast<int>(random() % 3);
            for (int n = 0; n < rows; ++n) {
                DBRMRow line = row(articles[random() % 3], 1 + static_cast<int>(random() % 9),
                                   100 + static_cast<int>(random() % 900));
                if (head.flags.get() == MovementFlags::ThirdPartyGoods)
                    line.flags = MovementRowFlags::ThirdPartyGoods;
                movement.rows.push_back(line);
            }
            stored.push_back(must(movement.insert()));
        }
        for (std::size_t n = 0; n < stored.size(); n += 7) {
            db::Request<DBMVRecord> changed;
            must(changed.load(stored[n]));
            changed.rows.front().quantity = changed.rows.front().fiscal_quantity = Quantity::from_units(3, 0);
            must(changed.update());
        }
        for (std::size_t n = 3; n < stored.size(); n += 9)
            must(db::remove<DBMVRecord>(stored[n]));
    }

    /// The lines of the articles that the check lists, without the closing line.
    std::vector<TabSeparatedLine> check(bool definitive) {
        StockCheckResult result{.outcome = PrintOutcome::Refused};
        driver.call([&] { result = run_stock_check(definitive, sandbox_path("verifica.txt").string()); });
        EXPECT_EQ(result.outcome, PrintOutcome::Completed);
        std::vector<TabSeparatedLine> lines = read_tab_separated(sandbox_path("verifica.txt"));
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(trimmed_cell(lines.back().back()), std::to_string(result.different));
            lines.pop_back();
        }
        EXPECT_EQ(static_cast<int>(lines.size()), result.different);
        return lines;
    }

    /// "ARTICLE WAREHOUSE" of each article that the check without a print finds different.
    std::vector<std::string> differences() {
        std::vector<std::string> found;
        driver.call([&] {
            must(find_stock_differences([&](const DBMGRecord& stored, const DBMGRecord&, const Text<2>& warehouse) {
                found.push_back(std::string(stored.code.trimmed()) + " " + std::string(warehouse.view()));
                return true;
            }));
        });
        return found;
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

    Driver driver{moxal_main_proc};
    int year_ = 0;
};

TEST_F(StockCheckTest, FindsNothingAfterThePostingsAndMendsASpoiledArticle) {
    EXPECT_TRUE(check(false).empty());
    EXPECT_TRUE(differences().empty());

    // A raw write spoils the purchases of one warehouse; the inventory's counts are the article's own.
    RecordId id = 0;
    DBMGRecord spoiled = article("DADO", "02", &id);
    const DBMGRecord posted = spoiled;
    ProgressiveBlock& block = spoiled.stock[0].latest;
    must(DNAdd(ScaleRule::Larger, Rounding::Cut, Quantity::from_units(5, 0), block.purchases.quantity));
    block.counted_in_deposit[1] = Quantity::from_units(7, 0);
    driver.call([&] { must(db::put(spoiled, id, warehouse_from_code("02"))); });

    for (const bool definitive : {false, true}) {
        SCOPED_TRACE(definitive ? "definitive" : "provisional");
        const std::vector<TabSeparatedLine> lines = check(definitive);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(trimmed_cell(lines[0][0]), "DADO");
        EXPECT_EQ(trimmed_cell(lines[0][3]), "02");
        EXPECT_NE(lines[0][8].find("<DIFFGIAC>"), std::string::npos);
        const DBMGRecord after = article("DADO", "02");
        if (!definitive) {
            EXPECT_EQ(after.stock[0].latest.purchases.quantity, block.purchases.quantity);
            // The check without a print finds the same article, and writes nothing either.
            EXPECT_EQ(differences(), std::vector<std::string>{"DADO 02"});
            EXPECT_EQ(article("DADO", "02").stock[0].latest.purchases.quantity, block.purchases.quantity);
            continue;
        }
        EXPECT_EQ(after.stock[0].latest.purchases.quantity, posted.stock[0].latest.purchases.quantity);
        EXPECT_EQ(after.stock[0].latest.in_deposit, posted.stock[0].latest.in_deposit);
        EXPECT_EQ(after.stock[0].latest.counted_in_deposit[1], Quantity::from_units(7, 0));
    }
    EXPECT_TRUE(check(false).empty());
    EXPECT_TRUE(differences().empty());

    // The article card's check writes at once, in the reference warehouse.
    DBMGRecord vite = article("VITE", "01", &id);
    const Quantity sold = vite.stock[0].latest.sales.quantity;
    vite.stock[0].latest.sales.quantity = Quantity::from_units(99, 0);
    driver.call([&] { must(db::put(vite, id, warehouse_from_code("01"))); });
    StockCheckResult one{.outcome = PrintOutcome::Refused};
    driver.call([&] { one = check_article_stock(Text<16>("VITE"), sandbox_path("articolo.txt").string()); });
    EXPECT_EQ(one.outcome, PrintOutcome::Completed);
    EXPECT_EQ(one.different, 1);
    EXPECT_EQ(article("VITE", "01").stock[0].latest.sales.quantity, sold);
    EXPECT_TRUE(check(false).empty());
}

TEST_F(StockCheckTest, TheDefinitiveRunStoresTheRebuiltLastCostsWithoutListingThem) {
    RecordId id = 0;
    DBMGRecord spoiled = article("DADO", "01", &id);
    const DBMGRecord posted = spoiled;
    spoiled.stock[0].latest.last_cost.second = Amount::from_units(99999, 2);
    spoiled.stock[0].latest.last_unload_date = DayNumber(1);
    driver.call([&] { must(db::put(spoiled, id, warehouse_from_code("01"))); });

    EXPECT_TRUE(check(false).empty());
    EXPECT_EQ(article("DADO", "01").stock[0].latest.last_cost.second, Amount::from_units(99999, 2));
    EXPECT_TRUE(check(true).empty());
    const DBMGRecord after = article("DADO", "01");
    EXPECT_EQ(after.stock[0].latest.last_cost.second, posted.stock[0].latest.last_cost.second);
    EXPECT_EQ(after.stock[0].latest.last_unload_date, posted.stock[0].latest.last_unload_date);
}

TEST(StockComparison, GoesByValueAndLeavesTheLastCostsOut) {
    CompanyRules rules;
    DBMGRecord stored{};
    stored.stock[0].latest.purchases.quantity = Quantity::from_units(150, 2);
    stored.stock[0].latest.in_deposit[0] = Quantity::from_units(150, 2);
    stored.stock[1].latest.sales.value.second = -Amount::from_units(0, 2);
    struct Case {
        const char* name;
        std::function<void(DBMGRecord&)> change;
        bool differs, stock, deposits;
    };
    const Case cases[] = {
        {"another scale", [](DBMGRecord& r) { r.stock[0].latest.purchases.quantity = Quantity::from_units(15, 1); },
         false, false, false},
        {"a negative zero", [](DBMGRecord& r) { r.stock[1].latest.sales.value.second = Amount::from_units(0, 0); },
         false, false, false},
        {"the last costs and days",
         [](DBMGRecord& r) {
             r.stock[0].latest.last_cost.second = Amount::from_units(999, 2);
             r.stock[0].latest.last_purchase_date = DayNumber(9000);
             r.stock[1].latest.last_unload_date = DayNumber(9000);
         },
         false, false, false},
        {"a purchase", [](DBMGRecord& r) { r.stock[0].latest.purchases.quantity = Quantity::from_units(3, 0); }, true,
         true, false},
        {"a value only", [](DBMGRecord& r) { r.stock[0].latest.purchases.value.second = Amount::from_units(1, 2); },
         true, false, false},
        {"a deposit title", [](DBMGRecord& r) { r.stock[0].latest.in_deposit[0] = Quantity::from_units(1, 0); }, true,
         false, true},
        {"the previous year",
         [](DBMGRecord& r) { r.stock[1].latest.other_loads.quantity = Quantity::from_units(1, 0); }, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBMGRecord rebuilt = stored;
        c.change(rebuilt);
        const StockDifference difference = compare_article_stock(rules, stored, rebuilt);
        EXPECT_EQ(difference.any(), c.differs);
        EXPECT_EQ(difference.stock, c.stock);
        EXPECT_EQ(difference.deposits, c.deposits);
    }
}

} // namespace
