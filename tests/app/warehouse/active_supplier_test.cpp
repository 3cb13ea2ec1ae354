// "Fornitore attivo" on its own: a supplier's class of discounts gives its discount and purchase price, a supplier
// without one keeps the discount typed, an unknown supplier is refused, and the list price moves every price.
#include "app/program.h"
#include "app/warehouse/articles/active_supplier.h"
#include "database/database.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbsc.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ActiveSupplierWindow : public testing::Test {
protected:
    ActiveSupplierWindow() {
        start_on_preset_archive(driver);
        driver.call([] {
            TBSCRecord discount{};
            discount.code = "A1";
            discount.expression = "10+5";
            ASSERT_GT(db::append(discount).value(), 0);
            for (const auto& [code, name, class_code] :
                 {std::tuple{"F09001", "Ferramenta Alfa", "A1"}, std::tuple{"F09002", "Bulloneria Beta", "  "}}) {
                DBCFRecord supplier{};
                supplier.code = code;
                supplier.name = name;
                supplier.discount = class_code;
                supplier.summary_account = 6;
                ASSERT_GT(db::append(supplier).value(), 0);
            }
        });
    }

    DialogDriver open() {
        driver.call([] {
            ArchiveDesc none;
            open_active_supplier_window(none);
        });
        return DialogDriver(driver);
    }

    void type(FormDriver& form, std::string_view field, std::string_view text) {
        form.enter(field, text);
        driver.key("Tab");
    }

    Driver driver{moxal_main_proc};
};

TEST_F(ActiveSupplierWindow, TheSuppliersDiscountGivesThePurchasePrice) {
    DialogDriver window = open();
    FormDriver form(driver, window);
    type(form, "MGLI", "100");
    type(form, "MGC1", "F09001");
    EXPECT_EQ(form.text("MGR1"), "Ferramenta Alfa");
    EXPECT_EQ(form.text("MGS1"), "10+5");
    EXPECT_EQ(form.text("MGA1"), "85,50");

    // Without a class of discounts the supplier keeps the discount that was typed.
    type(form, "MGS2", "20");
    EXPECT_EQ(form.text("MGA2"), "80,00");
    type(form, "MGC2", "F09002");
    EXPECT_EQ(form.text("MGR2"), "Bulloneria Beta");
    EXPECT_EQ(form.text("MGS2"), "20");
    EXPECT_EQ(form.text("MGA2"), "80,00");

    // Another list price moves each purchase price by its own discount.
    type(form, "MGLI", "200");
    EXPECT_EQ(form.text("MGA1"), "171,00");
    EXPECT_EQ(form.text("MGA2"), "160,00");
    EXPECT_EQ(form.text("MGA3"), "");
}

TEST_F(ActiveSupplierWindow, AnUnknownSupplierIsRefused) {
    DialogDriver window = open();
    FormDriver form(driver, window);
    type(form, "MGLI", "100");
    type(form, "MGS3", "5");
    form.enter("MGC3", "F99999");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("non esiste"));
    driver.answer("Correggi");
    EXPECT_EQ(form.current(), "MGC3");
    EXPECT_EQ(form.text("MGS3"), "5");
    EXPECT_EQ(form.text("MGA3"), "95,00");
}

} // namespace
