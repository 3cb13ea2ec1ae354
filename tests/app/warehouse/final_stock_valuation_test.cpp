// The final stock on the preset company: the valuation printed from the inventory data, and the definitive update
// that carries the closed year's stock into the new one as initial stock, all of it or nothing.
#include "app/program.h"
#include "app/shell/session_area.h"
#include "app/warehouse/inventory/final_stock_valuation.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbma.h"
#include "records/core/tbxf.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/preset_start.h"
#include "tests/app/support/tab_separated.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <map>

namespace {

// Whole pieces with no decimals, so units(120) is 120.
Quantity units(std::int64_t count) { return Quantity::from_units(count, 0); }
// The amount is held in hundredths: euro(10) gives 1000 units with 2 decimals, that is 10,00. Only
// the second amount of the pair is filled; the first keeps its default.
AmountPair euro(std::int64_t count) { return {{}, Amount::from_units(count * 100, 2)}; }

class FinalStockProgram : public testing::Test {
protected:
    FinalStockProgram() {
        start_on_preset_archive(driver);
        driver.call([this] { store_book(); });
    }

    /// Three years of inventory data for one article, and its closed year's stock in two warehouses and in titles of
    /// both kinds of goods.
    void store_book() {
        // With 2023 as the last closed inventory year, the year to be valued is 2024. The three
        // sets of yearly figures stored below cover 2022 to 2024.
        must(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) {
            status.first_inventory_year = 2022;
            status.last_inventory_year = 2023;
        }));
        // The change above went to the stored record, so the session's own copy has to be
        // refreshed before the program reads the year from it.
        must(QRMUpdate_Local_Systatus(session().status));
        db::Request<TBMARecord> warehouse;
        warehouse.record.code = "02";
        warehouse.record.description = Text<40>("Deposito");
        must(warehouse.insert());

        db::Request<DBMGRecord> article;
        article.record.code = "VITE";
        article.record.description = Text<40>("Vite 4x20");
        article.record.type = ArticleType::Standard;
        article.record.is_stocked = YesNo::Yes;
        article.record.sales_account = "40.01.001";
        article.record.purchases_account = "60.01.001";
        const RecordId id = must(article.insert());
        // Positions in in_deposit are not the printed titles: the expected movements show position
        // 0 as title 01, position 2 as 03 and position 31 as 51. Title 51 holds the third parties'
        // goods.
        must(db::modify<DBMGRecord>(id, [](DBMGRecord& stored) {
            stored.stock[1].latest.in_deposit[0] = units(120);
            stored.stock[1].latest.in_deposit[31] = units(5);
        }));
        // The extra argument directs the change to the stock of warehouse 02. The call above has
        // none, and its quantities come out as those of warehouse 01.
        must(db::modify<DBMGRecord>(
            id, [](DBMGRecord& stored) { stored.stock[1].latest.in_deposit[2] = units(7); },
            warehouse_from_code("02")));

        db::Request<DBINRecord> data;
        data.record.code = "VITE";
        data.record.description = Text<40>("Vite 4x20");
        // Each row is a year's loaded quantity, remaining quantity and average cost, oldest year
        // first.
        const std::array<std::array<int, 3>, 3> years = {{{100, 100, 10}, {80, 150, 12}, {40, 120, 13}}};
        for (std::size_t k = 0; k < years.size(); ++k) {
            data.record.years[k].loaded = units(years[k][0]);
            data.record.years[k].remaining = units(years[k][1]);
            data.record.years[k].average_value = euro(years[k][2]);
        }
        must(data.insert());
    }

    // Both the stored fixed data and the session's copy are updated, so that a close run straight
    // afterwards works with the new causal.
    void set_held_causal(std::string_view code) {
        must(db::modify<CompanyFixedData>(
            db::current_company(), [&](CompanyFixedData& fixed) { fixed.held_opening_stock_causal = Text<4>(code); }));
        must(QRMUpdate_Local_CoFix(session().fixed_data));
    }

    /// Each stored movement as warehouse, deposit title, causal and the quantity of its one row.
    std::vector<std::string> movements() {
        // A movement reads like "01/51 GIT 5". Each row adds its quantity, so a movement with more
        // than one row would show as a longer text and fail the comparison.
        std::vector<std::string> found;
        db::Scan<DBMVRecord> scan(StockMovementKey::by_number);
        for (const DBMVRecord& movement : scan) {
            std::vector<DBRMRow> rows;
            must(db::read_rows(rows, movement.head.number.get()));
            std::string text = std::string(movement.entry_warehouse.view()) + "/" +
                               std::string(movement.entry_deposit.view()) + " " +
                               std::string(movement.causal.trimmed());
            for (const DBRMRow& row : rows)
                text += " " + DNToText(row.quantity);
            found.push_back(text);
        }
        // An error also ends the loop, so without this check a broken scan would pass for a short
        // or empty list of movements.
        must(scan.status());
        return found;
    }

    Driver driver{moxal_main_proc};
};

// The first year leaves 100 at 10, that is 1.000,00. The second ends with 150, adding 50 at 12 for
// 1.600,00. The third ends with 120, so 30 leave the newest layer: 100 at 10 and 20 at 12 make
// 1.240,00.
TEST_F(FinalStockProgram, LayersGiveTheLifoValueOfTheValuedYear) {
    PrintOutcome outcome = PrintOutcome::Refused;
    driver.call([&] {
        EXPECT_EQ(final_stock_year(), 2024);
        outcome = print_final_stock_valuation({.method = FinalStockMethod::Lifo}, sandbox_path("lifo.txt").string());
    });
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const std::vector<TabSeparatedLine> lines = read_tab_separated(sandbox_path("lifo.txt"));
    const auto holds = [&](std::string_view text) {
        return std::ranges::any_of(lines, [&](const TabSeparatedLine& line) {
            return std::ranges::any_of(line,
                                       [&](const std::string& cell) { return cell.find(text) != std::string::npos; });
        });
    };
    EXPECT_TRUE(holds("1.240,00")) << "100 at 10, 50 more at 12, then 30 of those sold";
    EXPECT_TRUE(holds("1.600,00")) << "the second year's layer";
    // Each later year's line carries the valued year's stock, as the first line does for a single year.
    const auto cells = [](const TabSeparatedLine& line) {
        std::string joined;
        // A blank cell has no first non-space character, and the search then gives npos, which
        // substr would reject with an exception. The minimum turns it into the cell's size, so the
        // result is an empty text.
        for (const std::string& cell : line)
            joined += "|" + std::string(cell.substr(std::min(cell.find_first_not_of(' '), cell.size())));
        return joined + "|";
    };
    const auto layer = std::ranges::find_if(
        lines, [&](const TabSeparatedLine& line) { return cells(line).find("|1.600,00") != std::string::npos; });
    ASSERT_NE(layer, lines.end());
    // The bars on both sides make the match cover a whole cell, so a longer number ending in
    // 120,00 does not count.
    EXPECT_NE(cells(*layer).find("|120,00|"), std::string::npos) << "not the layer's 150: " << cells(*layer);
}

TEST_F(FinalStockProgram, ATotalBelowTheLifoOneIsMarked) {
    // The total to compare with is the LIFO one of 1.240,00. The LIFO print equals it and is not
    // below it, so it carries no warning.
    for (const auto& [method, marked] : {std::pair{FinalStockMethod::Lifo, false},
                                         {FinalStockMethod::AverageCost, false},
                                         {FinalStockMethod::LastCost, true}}) {
        // The init capture gives the lambda a plain variable of its own, since some compilers do
        // not let a structured binding be captured by reference.
        driver.call([&, method = method] {
            ASSERT_EQ(print_final_stock_valuation({.method = method}, sandbox_path("totale.txt").string()),
                      PrintOutcome::Completed);
        });
        const std::string text = read_file(sandbox_path("totale.txt"));
        EXPECT_EQ(text.find("ATTENZIONE") != std::string::npos, marked)
            << "method " << static_cast<int>(method) << ": no last cost was stored, so its total is 0";
    }
}

TEST_F(FinalStockProgram, TheDefinitiveUpdateStoresAllOrNothingAndAdvancesTheYearOnce) {
    const DayNumber day = *day_from_calendar({2025, 1, 2});
    driver.call([&] {
        // The third parties' movement is refused after the own goods' ones were stored: none of them stays.
        set_held_causal("ZZZ");
        EXPECT_TRUE(close_final_stock_year(day).failed());
        EXPECT_TRUE(movements().empty());
        // The year must stay at 2024 after the failure, because the second attempt below closes
        // that same year.
        EXPECT_EQ(final_stock_year(), 2024);

        set_held_causal("GIT");
        must(close_final_stock_year(day));
        // There is one movement for each warehouse and title that holds stock. Own goods take GI,
        // while the 5 pieces under title 51 take the causal set just above, GIT.
        EXPECT_EQ(movements(), (std::vector<std::string>{"01/01 GI 120", "01/51 GIT 5", "02/03 GI 7"}));
        EXPECT_EQ(final_stock_year(), 2025);
        // The session's status is read without a refresh here, so the close itself must have
        // brought it up to date along with the stored one.
        EXPECT_EQ(session().status.last_inventory_year.get(), 2024);
    });
}

} // namespace
