// A record copied with "Duplica" in the windows of the price lists, the unwanted articles and the inventory data is
// checked as a new one: a code that another record has is refused as it is typed, and an inventory record given
// another article takes that article's description and category.
#include "database/database.h"
#include "framework/ui/dialogs/dialog.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbin.h"
#include "records/warehouse/dbli.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmi.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

using testing::HasSubstr;

// The fixture stores, for each of the three archives, one record to copy and a second whose code
// is already taken. Article A002 has no inventory record, so a copied inventory record can be
// given that code without being refused.
class CopiedRecords : public EmptyArchiveProgram {
protected:
    CopiedRecords() {
        driver.call([this] {
            TBCTRecord category{};
            category.code = "VIT";
            category.description = "Viteria";
            ASSERT_OK(db::append(category));
            // Only A002 has a category, so a copy of the A001 inventory record that ends up with
            // VIT can have got it only from its new article.
            for (const auto& [code, description, category_code] :
                 {std::tuple{"A001", "Vite a testa piatta", ""}, std::tuple{"A002", "Dado esagonale", "VIT"},
                  std::tuple{"A003", "Rondella", ""}}) {
                DBMGRecord article{};
                article.code = code;
                article.description = description;
                article.category = category_code;
                ASSERT_OK(db::append(article));
            }
            DBLIRecord list{};
            list.number = std::int16_t{1};
            // The ids are kept because the windows are opened by record id, not by code. The same
            // variable is stored twice with only the number changed: lists[0] is the id of list 1
            // and lists[1] that of list 2.
            lists[0] = db::append(list).value();
            list.number = std::int16_t{2};
            lists[1] = db::append(list).value();
            DBMIRecord unwanted{};
            unwanted.code = "M001";
            unwanted_ids[0] = db::append(unwanted).value();
            unwanted.code = "M002";
            unwanted_ids[1] = db::append(unwanted).value();
            DBINRecord data{};
            data.code = "A001";
            data.description = "Vite a testa piatta";
            inventory = db::append(data).value();
            // Only the code changes, so this record keeps A001's description. The tests need
            // nothing from it but a code that is in use.
            data.code = "A003";
            ASSERT_OK(db::append(data));
        });
    }

    /// The stored record shown and copied; its record window.
    DialogDriver copy_of(FourCharCode archive, RecordId id) {
        DialogDriver window = open_table(archive, RecordCommand::ShowRecord, id);
        // The command goes straight to the dialog's procedure instead of through a button, and its
        // result is ignored. From here on the returned window stands for the copy, not for the
        // stored record.
        driver.call([&] { (void)WMCallDialogProc(window.dialog(), WDuplicate); });
        return window;
    }

    RecordId lists[2] = {};
    RecordId unwanted_ids[2] = {};
    RecordId inventory = 0;
};

TEST_F(CopiedRecords, ACopyGivenTheCodeOfAnotherRecordIsRefusedAsTheCodeIsTyped) {
    const struct {
        FourCharCode archive;
        RecordId copied;
        std::string_view field;
        std::string_view taken;
    } cases[] = {
        {"DBLI"_cc, lists[0], "LINR", "2"},
        {"DBMI"_cc, unwanted_ids[0], "MGCD", "M002"},
        {"DBIN"_cc, inventory, "INCD", "A003"},
    };
    for (const auto& c : cases) {
        DialogDriver window = copy_of(c.archive, c.copied);
        FormDriver form(driver, window);
        form.enter(c.field, c.taken);
        // Leaving the field is what starts the check, so the alert must be there before Accetta is
        // ever pressed.
        driver.key("Tab");
        ASSERT_TRUE(driver.alert()) << code_to_text(c.archive);
        EXPECT_THAT(driver.alert()->text, HasSubstr("Codice già presente")) << code_to_text(c.archive);
        driver.answer("Correggi");
        // The refusal is answered first. Cancelling the changed copy then brings up a question of
        // its own, which Continua answers before the next archive's window is opened.
        window.press("Annulla");
        driver.answer("Continua");
        driver.key("Escape");
    }
}

TEST_F(CopiedRecords, ACopiedInventoryRecordTakesTheDescriptionAndCategoryOfItsNewArticle) {
    DialogDriver window = copy_of(DBINRecord::archive_code, inventory);
    FormDriver form(driver, window);
    form.enter("INCD", "A002");
    driver.key("Tab");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    EXPECT_EQ(form.text("INDE"), "Dado esagonale");
    EXPECT_EQ(form.text("INCT"), "VIT");
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;
    DBINRecord copy{};
    // The lookup gives a record id, and 0 means that no record has the code. Reading the copy back
    // shows that the article's values were stored and not just displayed.
    driver.call([&] { ASSERT_GT(db::find(copy, InventoryDataKey::by_code, Text<16>("A002")).value(), 0u); });
    EXPECT_EQ(copy.description.trimmed(), "Dado esagonale");
    EXPECT_EQ(copy.category, Text<6>("VIT"));
}

} // namespace
