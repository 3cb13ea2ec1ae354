// The warehouse and sales tables in the real program: their windows, the rules of their fields and what a save stores.
#include "app/archives/record_window.h"
#include "app/archives/tables/sales_tables.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/tbma.h"
#include "records/core/tbva.h"
#include "resources/tables/sales_tables.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

class SalesTables : public EmptyArchiveProgram {
protected:
    /// The message of the alert that is open, which is then closed.
    std::string refusal() {
        const auto alert = driver.alert();
        if (!alert)
            return {};
        std::string text = alert->text;
        driver.answer("Correggi");
        return text;
    }
};

TEST_F(SalesTables, ACurrencysRateGivesItsLireAndASaveDatesTheChange) {
    DialogDriver window = open_table("TBVA"_cc, RecordCommand::New);
    FormDriver page(driver, window);
    page.enter("Codice", "US");
    page.enter("Descrizione", "Dollaro");
    page.enter("Cambio per Euro", "2");
    window.press("Accetta");
    EXPECT_EQ(refusal(), "");
    TBVARecord currency;
    ASSERT_GT(db::find(currency, CurrencyKey::by_code, Text<2>("US")).value(), 0);
    EXPECT_EQ(currency.units_per_euro, Amount(2_dec));
    // Half the euro's 1.936,27 lire, at four decimals.
    EXPECT_EQ(DNToText(currency.lire_per_unit), "968,1350");
    EXPECT_EQ(currency.changed_on, DTToday());
    EXPECT_NE(currency.changed_at.get(), 0u);
}

TEST(CurrencyRates, AZeroRateLeavesTheLireAsTheyAre) {
    EXPECT_FALSE(lire_per_unit(Amount()).has_value());
    EXPECT_EQ(DNToText(*lire_per_unit(Amount(1_dec))), "1936,2700");
}

TEST_F(SalesTables, TheLastWarehouseCannotBeDeleted) {
    ASSERT_EQ(db::count("TBMA"_cc).value(), 1);
    const RecordId only = db::find_id(WarehouseKey::by_code, Text<2>("01")).value();
    ASSERT_GT(only, 0);
    EXPECT_EQ(db::remove<TBMARecord>(only), msg::last_warehouse);
    TBMARecord second;
    second.code = "02";
    ASSERT_OK(db::append(second));
    EXPECT_OK(db::remove<TBMARecord>(only));
    EXPECT_EQ(db::count("TBMA"_cc).value(), 1);
}

} // namespace
