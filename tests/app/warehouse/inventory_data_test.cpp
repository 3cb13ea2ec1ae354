// The inventory data's window over a stored record: what a save takes from the rows, and the unit value of each year
// that no form shows, which every collect of the window puts back.
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

AmountPair pair_of(std::int64_t cents) {
    AmountPair pair{};
    pair.first = Amount::from_units(cents, 2);
    pair.second = Amount::from_units(cents, 2);
    return pair;
}

class InventoryDataWindow : public EmptyArchiveProgram {
protected:
    InventoryDataWindow() {
        driver.call([this] {
            DBMGRecord article{};
            article.code = "A001";
            article.description = "Vite a testa piatta";
            ASSERT_OK(db::append(article));
            DBINRecord data{};
            data.code = "A001";
            data.description = "Vite a testa piatta";
            for (std::size_t i = 0; i < data.years.size(); ++i) {
                data.years[i].loaded = Quantity::from_units(static_cast<std::int64_t>(i), 0);
                data.years[i].second_value = pair_of(1000 + static_cast<std::int64_t>(i));
                data.years[i].last_cost = pair_of(500);
            }
            stored = data;
            ASSERT_OK(db::append(data));
            const ErrorOr<RecordId> found = db::find_id(InventoryDataKey::by_code, data.code);
            ASSERT_TRUE(found.succeeded());
            id = found.value();
        });
    }

    void set_first_year(int year) {
        driver.call([year] {
            SystemStatus status;
            ASSERT_OK(QRMUpdate_Local_Systatus(status));
            status.first_inventory_year = static_cast<std::int16_t>(year);
            ASSERT_OK(QRMWrite_Systatus(status));
        });
    }

    DBINRecord read_back() {
        DBINRecord read{};
        driver.call([&] { ASSERT_OK(db::read(read, id)); });
        return read;
    }

    DBINRecord stored{};
    RecordId id = 0;
};

TEST_F(InventoryDataWindow, ASaveTakesTheTypedFiguresAndKeepsEachYearsHiddenValue) {
    DialogDriver window = open_table(DBINRecord::archive_code, RecordCommand::ShowRecord, id);
    const FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.text("INC1", 3), "2,00");
    window.press("Modifica");
    FormDriver(driver, window, "FM02").enter("INC1", "7", 3);
    // The check before the store runs the collect too: both must find the hidden values.
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;

    const DBINRecord read = read_back();
    for (std::size_t i = 0; i < read.years.size(); ++i) {
        const InventoryYear& year = read.years[i];
        EXPECT_EQ(year.second_value, stored.years[i].second_value) << "year " << i;
        EXPECT_TRUE(year.last_cost.first == stored.years[i].last_cost.first) << "year " << i;
        EXPECT_TRUE(year.loaded == (i == 2 ? Quantity::from_units(7, 0) : stored.years[i].loaded)) << "year " << i;
    }
    EXPECT_EQ(read.description, stored.description);
}

/// The company's first year changed on another workstation while the record is shown: the next drawing of the rows
/// shows the same slots under the new years.
TEST_F(InventoryDataWindow, TheRowsShowTheirSlotsUnderTheYearsTheCompanyHasWhenTheyAreDrawn) {
    set_first_year(2010);
    DialogDriver window = open_table(DBINRecord::archive_code, RecordCommand::ShowRecord, id);
    const FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.text("INA1", 1), "2010");
    EXPECT_EQ(rows.text("INA1", 10), "2019");
    set_first_year(2015);
    driver.call([&] { WMGetFormView(window.dialog(), "FM02"_cc)->redraw_all(); });
    EXPECT_EQ(rows.text("INA1", 1), "2015");
    EXPECT_EQ(rows.text("INA1", 10), "2024");
    EXPECT_EQ(rows.text("INC1", 3), "2,00") << "the slot of the third row is the same";

    // A company that never set its first year sees the years that the final-stock valuation will give the rows.
    set_first_year(0);
    driver.call([&] { WMGetFormView(window.dialog(), "FM02"_cc)->redraw_all(); });
    int closing = 0;
    driver.call([&] { closing = calendar_date(company_rules().current_year.first).year - 1; });
    EXPECT_EQ(rows.text("INA1", 1), std::to_string(closing));
    EXPECT_EQ(rows.text("INA1", 10), std::to_string(closing + 9));
}

/// An article takes its category into the record only while the table of categories has it.
TEST_F(InventoryDataWindow, AnArticleWhoseCategoryTheTableLacksLeavesTheCategoryAsItWas) {
    driver.call([] {
        TBCTRecord category{};
        category.code = "VIT";
        category.description = "Viteria";
        ASSERT_OK(db::append(category));
        category.code = "DAD";
        category.description = "Dadi";
        ASSERT_OK(db::append(category));
        for (const auto& [code, category_code] : {std::pair{"B001", "DAD"}, std::pair{"B002", "ZZZ"}}) {
            DBMGRecord article{};
            article.code = code;
            article.description = std::string("Articolo ") + code;
            article.category = category_code;
            ASSERT_OK(db::append(article));
        }
    });
    const struct {
        std::string_view article;
        std::string_view category;
    } cases[] = {{"B001", "DAD"}, {"B002", "VIT"}};
    for (const auto& c : cases) {
        DialogDriver window = open_table(DBINRecord::archive_code, RecordCommand::New);
        FormDriver form(driver, window);
        form.enter("INCT", "VIT");
        driver.key("Tab");
        form.enter("INCD", c.article);
        driver.key("Tab");
        ASSERT_FALSE(driver.alert()) << driver.alert()->text;
        EXPECT_EQ(form.text("INDE"), "Articolo " + std::string(c.article));
        EXPECT_EQ(form.text("INCT"), c.category) << c.article;
        window.press("Annulla");
        driver.answer("Continua");
        driver.key("Escape");
    }
}

} // namespace
