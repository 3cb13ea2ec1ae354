// A new article in the article window: the codes that the company numbers, which a code typed or scanned over its
// proposal does not give way to; what a category, a producer or a kit takes of them; what the modules light; and the
// fields that a new standard article starts with.
#include "app/archives/form_values.h"
#include "app/program.h"
#include "app/shell/config_saving.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/core/cmmn.h"
#include "records/core/syst.h"
#include "records/tables/tbct.h"
#include "records/tables/tbde.h"
#include "records/tables/tbsc.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

/// The modules that offer associated articles and prices by weight, and the one that asks the distributor.
constexpr std::uint32_t associated_module = 0x80;
constexpr std::uint32_t lots_module = 0x800;
constexpr std::int32_t distributor_codes_feature = 0x10;

class NewArticle : public testing::Test {
protected:
    NewArticle() { start_on_preset_archive(driver); }

    /// Article codes and barcodes numbered by the company, from counters at 41; distributor's codes from 7.
    void number_codes(bool distributor_codes = false) {
        driver.call([&] {
            SystemStatus status = session().status;
            status.auto_article_codes = AutoArticleCodeFlags::Code | AutoArticleCodeFlags::Barcode;
            status.barcode_mask = "801234567";
            status.barcode_progressive = 41;
            status.distributor_progressive = 7;
            ASSERT_OK(write_company_status(status));
            ASSERT_OK(QRMUpdateULXX(41, AutomaticCode::Articles));
            ASSERT_OK(QRMUpdate_Local_CmmnData(session().common));
            if (distributor_codes)
                program_prefs().feature_flags = program_prefs().feature_flags.get() | distributor_codes_feature;
        });
    }

    DialogDriver new_article() { return open_table_record_window(driver, "DBMG"_cc, RecordCommand::New); }

    void enter(FormDriver& form, std::string_view field, std::string_view text) {
        form.enter(field, text);
        driver.key("Tab");
    }

    /// The article's codes as stored, and the counters after it.
    std::tuple<std::string, std::string, std::string> stored_codes(std::string_view description) {
        std::tuple<std::string, std::string, std::string> codes;
        driver.call([&] {
            db::Scan<DBMGRecord> articles(ArticleKey::by_description);
            for (const DBMGRecord& article : articles)
                if (article.description.trimmed() == description)
                    codes = {std::string(article.code.trimmed()), std::string(article.barcode.trimmed()),
                             std::string(article.distributor_code.trimmed())};
        });
        return codes;
    }

    SystemStatus counters() {
        SystemStatus status;
        driver.call([&] { ASSERT_OK(QRMUpdate_Local_Systatus(status)); });
        return status;
    }

    Driver driver{moxal_main_proc};
};

TEST_F(NewArticle, ACodeScannedOverItsProposalIsStoredAsScannedAndACategoryRebuildsOnlyTheArticleCode) {
    number_codes();
    driver.call([] {
        TBCTRecord category{};
        category.code = "FERR01";
        category.description = "Ferramenta";
        ASSERT_GT(db::append(category).value(), 0);
    });
    DialogDriver window = new_article();
    FormDriver form(driver, window);
    EXPECT_EQ(form.text("MGCD"), "000042");
    EXPECT_EQ(form.text("MGBC"), "8012345670420");
    // A product of the company's own, labelled long ago: its code has the counter's shape and an earlier number.
    enter(form, "MGBC", "8012345670017");
    enter(form, "MGCT", "FERR01");
    EXPECT_EQ(form.text("MGBC"), "8012345670017");
    EXPECT_EQ(form.text("MGCD"), "000042");
    enter(form, "MGDE", "Chiave inglese");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert().has_value()) << "no code was taken by another workstation";
    EXPECT_EQ(stored_codes("Chiave inglese"), std::tuple("000042", "8012345670017", ""));
    EXPECT_EQ(counters().barcode_progressive, 41);

    // A code typed in the counter's shape is the user's too.
    DialogDriver next = new_article();
    FormDriver typed(driver, next);
    enter(typed, "MGCD", "000005");
    enter(typed, "MGDE", "Chiave a tubo");
    next.press("Accetta");
    EXPECT_FALSE(driver.alert().has_value());
    EXPECT_EQ(stored_codes("Chiave a tubo"), std::tuple("000005", "8012345670420", ""));
    EXPECT_EQ(counters().barcode_progressive, 42);
}

TEST_F(NewArticle, AKitTakesNoneOfTheStandardArticlesNumbers) {
    number_codes(true);
    DialogDriver window = new_article();
    window.choose("TIPO", "Kit");
    FormDriver head(driver, window);
    enter(head, "MGCD", "KIT-COLLA");
    enter(head, "MGDE", "Kit della colla");
    window.press("Accetta");
    EXPECT_FALSE(driver.alert().has_value());
    EXPECT_EQ(stored_codes("Kit della colla"), std::tuple("KIT-COLLA", "", ""));
    const SystemStatus status = counters();
    EXPECT_EQ(std::tuple(status.barcode_progressive.get(), status.distributor_progressive.get()),
              std::tuple(std::int16_t{41}, 7));
}

/// While another company shares the articles, their last number is the one the companies keep in common.
TEST_F(NewArticle, SharedArticlesAreProposedTheNumberAfterTheSharedOne) {
    number_codes();
    driver.call([] {
        SystemStatus status = session().status;
        status.separation = SeparationFlags{};
        ASSERT_OK(write_company_status(status));
        CommonData common;
        ASSERT_OK(QRMUpdate_Local_CmmnData(common));
        common.last_article_number = 70;
        ASSERT_OK(QRMWrite_CmmnData(common));
    });
    DialogDriver window = new_article();
    EXPECT_EQ(FormDriver(driver, window).text("MGCD"), "000071");
}

TEST_F(NewArticle, PricesByWeightFollowTheirOwnModule) {
    const struct {
        std::uint32_t modules;
        bool editable;
    } cases[] = {{associated_module, true}, {lots_module, false}};
    for (const auto& [modules, editable] : cases) {
        driver.call([modules] { shell_state().modules = modules | 0x7; });
        DialogDriver window = new_article();
        window.choose("PAGE", "Gestione");
        EXPECT_EQ(FormDriver(driver, window).is_protected("MGPP"), !editable) << modules;
    }
}

TEST_F(NewArticle, StartsWithItsDepositTitlesAndWritesOutATableDiscount) {
    driver.call([] {
        ASSERT_OK(
            db::modify<TBDERecord>(db::find_id(DepositTitleKey::by_code, Text<2>("01")).value(),
                                   [](TBDERecord& title) { title.description = "Magazzino centrale di Verona"; }));
        TBSCRecord discount{};
        discount.code = "A1";
        discount.expression = "10+5";
        ASSERT_GT(db::append(discount).value(), 0);
    });
    DialogDriver window = new_article();
    FormDriver form(driver, window);
    window.choose("PAGE", "Titoli di deposito");
    driver.call([&] { EXPECT_EQ(shown<Text<20>>(form.view(), "DT01"_cc), "Magazzino centrale d"); });
    window.choose("PAGE", "Prezzi e fornitore");
    enter(form, "MGLI", "100");
    enter(form, "MGSA", "/A1");
    EXPECT_EQ(form.text("MGSA"), "10+5");
    EXPECT_EQ(form.text("MGA1"), "85,50");
}

} // namespace
