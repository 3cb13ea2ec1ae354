// The agreements' record window.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "database/database.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

namespace {

class AgreementWindow : public EmptyArchiveProgram {};

TEST_F(AgreementWindow, Opens) {
    driver.call([] {
        const ArchiveDesc* archive = find_archive_desc("DBAC"_cc);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->record_window, 153);
    });
    const DialogDriver window = open_table("DBAC"_cc, RecordCommand::New);
}

} // namespace

namespace {

TEST_F(AgreementWindow, TakesAnArticleByItsAlternativeCode) {
    driver.call([] {
        DBMGRecord article{};
        article.code = "ART1";
        article.description = "Vite";
        article.alternative_code = "ALT1";
        ASSERT_OK(db::append(article));
        Text<16> code("ALT1");
        DBMGRecord found;
        EXPECT_TRUE(find_dbmg_by_any_code(code, found));
        EXPECT_EQ(code, Text<16>("ART1"));
    });
    DialogDriver window = open_table("DBAC"_cc, RecordCommand::New);
    FormDriver rows(driver, window, "FM02");
    rows.enter("RQCA", "ALT1", 1);
    driver.key("Tab");
    if (driver.alert()) ADD_FAILURE() << driver.alert()->text;
    EXPECT_EQ(rows.text("RQCA", 1), "ART1");
}

} // namespace
