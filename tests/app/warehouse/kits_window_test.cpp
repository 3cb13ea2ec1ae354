// The kit's pages in the article window, on what the scenarios leave out: the company's completion of numeric codes
// and its code search, which moves the caret to the next row once a row is filled; a row priced -1, which counts at
// its component's sale price; and the kit's own code, refused when blank or taken.
#include "app/program.h"
#include "app/shell/config_saving.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "records/rules/codes.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

class KitWindow : public testing::Test {
protected:
    KitWindow() {
        start_on_preset_archive(driver);
        driver.call([this] {
            add_article(ean_code, "Colla vinilica", Amount::from_units(250, 2));
            add_article("PENNELLO", "Pennello piatto", Amount::from_units(4, 0));
        });
    }

    static void add_article(const std::string& code, std::string_view description, const Amount& price) {
        DBMGRecord article{};
        article.code = Text<16>(code);
        article.description = description;
        article.sale_price = AmountPair{{}, price};
        ASSERT_GT(db::append(article).value(), 0);
    }

    /// A new kit in the article window.
    DialogDriver new_kit() {
        DialogDriver window = open_table_record_window(driver, "DBMG"_cc, RecordCommand::New);
        window.choose("TIPO", "Kit");
        return window;
    }

    void enter(FormDriver& form, std::string_view field, std::string_view text, int row = 1) {
        form.enter(field, text, row);
        driver.key("Tab");
    }

    void complete_codes_and_search() {
        driver.call([] {
            SystemStatus status = session().status;
            status.scanner = ScannerFlags::Enabled | ScannerFlags::ArticleCode;
            ASSERT_OK(write_company_status(status));
        });
    }

    /// Twelve digits, which the company completes with their check digit.
    static constexpr std::string_view typed_code = "800123456789";
    std::string ean_code = std::string(typed_code) + ean13_check_char(typed_code);
    Driver driver{moxal_main_proc};
};

TEST_F(KitWindow, ACodeTheCompanyCompletesMustBeDigitsAndTheSearchGoesOnToTheNextRow) {
    complete_codes_and_search();
    DialogDriver window = new_kit();
    FormDriver rows(driver, window, "FM02");
    rows.enter("MXCD", "COLLA");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_THAT(driver.alert()->text, HasSubstr("sole cifre"));
    driver.answer("Correggi");

    rows.enter("MXCD", std::string(typed_code));
    driver.key("Tab");
    EXPECT_EQ(rows.text("MXCD"), ean_code);
    EXPECT_EQ(rows.text("MXDE"), "Colla vinilica");
    EXPECT_EQ(rows.text("MXQT"), "1,00");
    EXPECT_EQ(rows.text("MXPR"), "2,50");
    EXPECT_EQ(rows.current(), "MXCD");
    EXPECT_EQ(rows.current_row(), 2);

    // A code cleared empties its row, and the caret stays.
    rows.enter("MXCD", "", 1);
    driver.key("Tab");
    EXPECT_EQ(rows.text("MXDE"), "");
    EXPECT_EQ(rows.text("MXQT"), "");
    EXPECT_EQ(rows.current_row(), 1);
}

TEST_F(KitWindow, ARowPricedMinusOneCountsAtItsComponentsSalePrice) {
    DialogDriver window = new_kit();
    FormDriver head(driver, window);
    FormDriver rows(driver, window, "FM02");
    enter(rows, "MXCD", "PENNELLO");
    enter(rows, "MXQT", "2");
    enter(rows, "MXPR", "-1");
    enter(rows, "MXCD", ean_code, 2);
    EXPECT_EQ(head.text("MGTO"), "10,50");

    // Repricing leaves it alone: the other row takes what has to change.
    enter(head, "MGWI", "12");
    EXPECT_EQ(rows.text("MXPR", 1), "-1,00");
    EXPECT_EQ(rows.text("MXPR", 2), "4,00");
    EXPECT_EQ(head.text("MGTO"), "12,00");
}

TEST_F(KitWindow, TheKitsCodeIsRefusedBlankOrTaken) {
    DialogDriver window = new_kit();
    FormDriver head(driver, window);
    head.enter("MGCD", "PENNELLO");
    driver.key("Tab");
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Codice già presente"));
    driver.answer("Correggi");
    head.enter("MGCD", "");
    driver.key("Tab");
    window.press("Accetta");
    ASSERT_TRUE(driver.alert().has_value());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Manca il codice"));
    driver.answer("Correggi");
}

} // namespace
