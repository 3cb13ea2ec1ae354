// The discount classes' window: the search of an article among rows in pages, the number that the store gives a new
// class, the kind of class, a discount from the table, and the two exports that wait for their package.
#include "app/archives/articles.h"
#include "app/archives/row_pages.h"
#include "app/warehouse/discounts/class_hooks.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/program_registry.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbct.h"
#include "records/tables/tbrg.h"
#include "records/tables/tbsc.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

constexpr FourCharCode classes = "DBCS"_cc;

/// The customers and the category that the classes name.
void add_names() {
    // C00001 is the party of the classes stored by add_class, while C00002 is left for the class
    // typed in the window, so a lookup by party tells the two apart.
    for (const char* code : {"C00001", "C00002"}) {
        DBCFRecord customer{};
        customer.code = Text<6>(code);
        customer.name = "Ferramenta Alfa Srl";
        ASSERT_OK(db::append(customer));
    }
    TBCTRecord category{};
    category.code = "VT";
    category.description = "Viteria";
    ASSERT_OK(db::append(category));
}

class DiscountClassWindow : public EmptyArchiveProgram {
protected:
    DiscountClassWindow() {
        driver.call([] { add_names(); });
    }

    // The id is left at 0 for a new class, which has no stored record to show.
    DialogDriver open_class(RecordCommand command, RecordId id = 0) {
        return open_table_record_window(driver, classes, command, id);
    }

    ArchiveDesc& archive() { return *find_archive_desc(classes); }

    void shoot(const DialogDriver& window, const std::string& name) {
        // Creating a directory that already exists is not an error, so this can run before each
        // screenshot.
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    }
};

/// A customer's class whose rows name the articles given, in order, each with a discount of 10.
RecordId add_class(const std::vector<std::string>& articles) {
    // The function writes to the archive, so the tests call it inside driver.call. The party is
    // C00001, which add_names must have stored.
    db::Request<DBCSRecord> request;
    request.record.party = "C00001";
    request.record.type = DiscountClassType::OfParty;
    for (const std::string& article : articles) {
        DBRLRow row;
        row.article = Text<16>(article);
        row.discount = "10";
        request.rows.push_back(row);
    }
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns one. The number is read after the insert, which is what
    // assigns it.
    EXPECT_OK(request.insert());
    return request.record.head.number.get();
}

TEST_F(DiscountClassWindow, TheSearchFindsTheFirstArticleThatBeginsWithTheTextOnWhateverPageItIs) {
    std::vector<std::string> articles;
    for (int i = 1; i <= 250; ++i)
        articles.push_back("R" + std::to_string(1000 + i));
    // The articles run from R1001 to R1250, and two of them are replaced. Index 229 is row 230;
    // with 100 rows to a page, that is row 30 of page 3. ZX240 also begins with the text, ten rows
    // later, so stopping at the wrong match would show.
    articles[229] = "ZX230";
    articles[239] = "ZX240";
    RecordId id = 0;
    driver.call([&] { id = add_class(articles); });
    DialogDriver window = open_class(RecordCommand::ShowRecord, id);
    EXPECT_EQ(window.text("PAGS"), "Pagina 1/3");

    // Each search opens the window anew, so the check that Accetta is dimmed also proves that no
    // text is left from the search before.
    const auto search = [&](std::string_view code) {
        window.press("xbut", "Cerca");
        DialogDriver found(driver);
        EXPECT_EQ(driver.title(found.window()), "Ricerca in CS");
        EXPECT_FALSE(found.is_enabled("Accetta")) << "nothing typed yet";
        FormDriver(driver, found).enter("CODE", code);
        EXPECT_TRUE(found.is_enabled("Accetta"));
        shoot(found, "discount-class-search");
        found.press("Accetta");
    };
    // The text is typed in lower case and still finds the codes stored in capitals.
    search("zx");
    EXPECT_EQ(window.text("PAGS"), "Pagina 3/3");
    const FormDriver rows(driver, window, "FM02");
    EXPECT_EQ(rows.current_row(), 30);
    EXPECT_EQ(rows.current(), "RLMG");
    EXPECT_EQ(rows.text("RLMG", 30), "ZX230");
    shoot(window, "discount-class-third-page");

    // The remaining codes begin with R or ZX, so Q matches none of them. A failed search must
    // leave the page where the previous one put it.
    search("Q");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Codice non trovato"));
    driver.answer("Correggi");
    EXPECT_EQ(window.text("PAGS"), "Pagina 3/3");

    // Cancelled, the search moves nothing.
    window.press("xbut", "Cerca");
    DialogDriver(driver).press("Annulla");
    EXPECT_FALSE(driver.find_window("Ricerca in CS"));
    EXPECT_EQ(window.text("PAGS"), "Pagina 3/3");
}

TEST_F(DiscountClassWindow, ANewClassTakesTheCountersNextNumberWhateverTheFormProposed) {
    DialogDriver window = open_class(RecordCommand::New);
    FormDriver head(driver, window);
    // No class is stored yet, so the form proposes 1. The number is only a proposal until the
    // class is stored.
    EXPECT_EQ(head.text("CSMR"), "1");
    // Another workstation stores a class meanwhile, and takes number 1.
    driver.call([] { add_class({"A001"}); });
    head.enter("CSCF", "C00002");
    FormDriver(driver, window, "FM02").enter("RLSC", "5", 1);
    FormDriver(driver, window, "FM02").enter("RLCT", "VT", 1);
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;

    DBCSRecord stored;
    ErrorOr<RecordId> found = ER_NOT_FOUND;
    std::vector<DBRLRow> rows;
    driver.call([&] {
        // The class stored meanwhile belongs to C00001, so the key C00002 can find only the one
        // typed in the window.
        found = db::find(stored, DiscountClassKey::by_party, Text<6>("C00002"));
        if (found.value() > 0) {
            EXPECT_OK(db::read_rows(rows, found.value()));
        }
    });
    ASSERT_GT(found.value(), 0);
    // Number 1 went to the other class while the form was open, so this one must get 2. Storing
    // the proposed number would have given two classes the same one.
    EXPECT_EQ(stored.head.number.get(), 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].category, "VT");
    EXPECT_EQ(rows[0].discount, "5");
    SystemStatus status;
    // The counter is fetched again after the insert. It must equal the last number given, or the
    // next class would clash or leave a gap.
    driver.call([&] { ASSERT_OK(QRMUpdate_Local_Systatus(status)); });
    EXPECT_EQ(status.last_discount_class.get(), 2);
}

TEST_F(DiscountClassWindow, TheKindIsChosenForANewClassOnlyAndAGroupsClassNamesItsGroup) {
    driver.call([] {
        TBRGRecord group;
        group.code = "NORD";
        group.description = "Clienti del nord";
        ASSERT_OK(db::append(group));
    });
    DialogDriver window = open_class(RecordCommand::New);
    FormDriver head(driver, window);
    // A new class starts as a party's class: the group field is closed and the customer field
    // open. Ctrl+2 swaps the two, so a class cannot be given both by typing.
    EXPECT_TRUE(head.is_protected("CSCG"));
    EXPECT_FALSE(head.is_protected("CSCF"));
    head.click("CSMR");
    driver.key("Ctrl+2");
    EXPECT_EQ(window.value("TIPO"), 2);
    EXPECT_FALSE(head.is_protected("CSCG"));
    EXPECT_TRUE(head.is_protected("CSCF"));
    head.enter("CSCG", "NORD");
    FormDriver(driver, window, "FM02").enter("RLCT", "VT", 1);
    FormDriver(driver, window, "FM02").enter("RLSC", "3", 1);
    window.press("Accetta");
    ASSERT_FALSE(driver.alert()) << driver.alert()->text;

    DBCSRecord stored;
    // The class is found by the group's code, which shows that NORD was stored as the code the
    // class is looked up by.
    driver.call([&] { ASSERT_OK(get_dbcs_by_code("NORD", stored)); });
    EXPECT_EQ(stored.type.get(), DiscountClassType::OfGroup);

    DialogDriver shown = open_class(RecordCommand::ShowRecord, stored.head.number.get());
    EXPECT_EQ(shown.value("TIPO"), 2);
    EXPECT_FALSE(shown.is_enabled("TIPO"));
    // The class is opened for editing first. Otherwise Ctrl+1 might be ignored merely because the
    // record is on show, and the check would not prove that the kind is fixed.
    shown.press("Modifica");
    FormDriver(driver, shown).click("CSCG");
    driver.key("Ctrl+1");
    EXPECT_EQ(shown.value("TIPO"), 2) << "a stored class keeps its kind";
}

TEST_F(DiscountClassWindow, ADiscountFromTheTableIsWrittenOutAndExcludesANetPrice) {
    driver.call([] {
        TBSCRecord discount;
        discount.code = "A1";
        discount.expression = "20+10";
        ASSERT_OK(db::append(discount));
    });
    DialogDriver window = open_class(RecordCommand::New);
    FormDriver rows(driver, window, "FM02");
    // The slash marks a code of the discount table. Leaving the field, here by the click on the
    // net price, replaces /A1 with its expression 20+10.
    rows.enter("RLSC", "/A1", 1);
    rows.click("RLPN", 1);
    EXPECT_EQ(rows.text("RLSC", 1), "20+10");
    rows.enter("RLPN", "4", 1);
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Un prezzo netto esclude lo sconto"));
    driver.answer("Correggi");
    // The net price is emptied so that row 1 holds just the discount and raises no further alert
    // when the cursor moves to row 2.
    rows.enter("RLPN", "", 1);

    rows.enter("RLSC", "/ZZ", 2);
    driver.key("Tab");
    ASSERT_TRUE(driver.alert()) << "a code that the table lacks";
    driver.answer("Correggi");
}

TEST_F(DiscountClassWindow, TheExportsAreDimmedUntilTheirPackageIsThereAndThenGetTheClassAsShown) {
    RecordId id = 0;
    driver.call([&] { id = add_class({"A001", "B001"}); });
    // The program installs both exports; without them the buttons are dimmed.
    driver.call([&] {
        // Changes to the registry are made inside amend. An empty function stands for an export
        // that is not installed.
        program_registry().amend([&] {
            set_inventory_report_export({});
            set_product_master_export({});
        });
    });
    DialogDriver window = open_class(RecordCommand::ShowRecord, id);
    EXPECT_FALSE(window.is_enabled("Exp INVRPT"));
    EXPECT_FALSE(window.is_enabled("Exp ANPROD"));
    EXPECT_TRUE(window.is_enabled("Cerca"));
    shoot(window, "discount-class-window");
    driver.close(window.window());

    std::vector<std::string> exported;
    driver.call([&] {
        program_registry().amend([&] {
            // This export notes the party and then each article in row order, so the final
            // comparison checks both the head and the rows it was handed.
            set_product_master_export([&](const DBCSRecord& head, std::span<const DBRLRow> rows) {
                exported.push_back(std::string(head.party.trimmed()));
                for (const DBRLRow& row : rows)
                    exported.push_back(std::string(row.article.trimmed()));
            });
        });
    });
    DialogDriver again = open_class(RecordCommand::ShowRecord, id);
    // Only the product export was registered, so the other button stays dimmed: each button
    // depends on its own export.
    EXPECT_FALSE(again.is_enabled("Exp INVRPT"));
    ASSERT_TRUE(again.is_enabled("Exp ANPROD"));
    again.press("xbut", "Exp ANPROD");
    EXPECT_EQ(exported, (std::vector<std::string>{"C00001", "A001", "B001"}));
}

} // namespace
