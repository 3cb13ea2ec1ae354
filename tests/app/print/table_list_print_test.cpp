// A table whose print differs from a row for each record, through the variant it registers.
#include "app/print/window_prints.h"
#include "database/database.h"
#include "records/tables/tbzo.h"
#include "tests/app/print/window_prints_support.h"
#include "tests/app/support/first_start.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

// Three zones are enough to tell a variant that leaves a row out from the plain list, which has a
// row for each record.
class TableListPrint : public EmptyArchiveProgram {
protected:
    TableListPrint() {
        for (const auto& [code, description] :
             {std::pair{"NO", "Nord"}, std::pair{"CE", "Centro"}, std::pair{"SU", "Sud e isole"}}) {
            TBZORecord zone;
            zone.code = code;
            zone.description = description;
            EXPECT_OK(db::append(zone));
        }
    }

    /// Returns when the print has ended or waits for the user.
    void start_zone_print(std::optional<PrintOutcome>& outcome) {
        // A failed assertion leaves only the lambda, so the outcome then stays empty and the
        // caller's check on it fails. It is also empty while the print waits for its dialog.
        driver.call([&] {
            ArchiveDesc& zones = *find_archive_desc("TBZO"_cc);
            ASSERT_OK(count_archive_records(zones));
            outcome = print_table_list(zones);
        });
    }
};

TEST_F(TableListPrint, AVariantMayGiveThePrintUpOrPrintEachRowItsOwnWay) {
    int asked = 0;
    bool go_on = false;
    register_zone_print_variant(asked, go_on);
    std::optional<PrintOutcome> outcome;
    start_zone_print(outcome);
    EXPECT_EQ(outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(driver.find_window("Stampa")) << "given up before the dialog";

    // The variant registered above sees this change, so the same one now lets the print through.
    // The outcome is emptied first, since it still holds Cancelled from the first print.
    go_on = true;
    outcome.reset();
    start_zone_print(outcome);
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Disco");
    dialog.choose("DIMO", "Testo");
    dialog.press("Stampa");
    ASSERT_TRUE(driver.file_dialog());
    // The name goes in without an extension; the print to text adds ".txt".
    driver.choose_file(sandbox_path("zone").string());
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    const std::string text = read_file(sandbox_path("zone.txt"));
    EXPECT_THAT(text, HasSubstr("Nord"));
    EXPECT_THAT(text, HasSubstr("Centro"));
    // This zone is in the archive, so its absence shows that the variant, and not the plain list,
    // made the rows.
    EXPECT_THAT(text, Not(HasSubstr("Sud e isole")));
}

TEST_F(TableListPrint, AVariantAsksNothingWhileAnotherLongOperationRuns) {
    int asked = 0;
    const bool go_on = true;
    register_zone_print_variant(asked, go_on);
    // The other operation is declared before the print starts, and the refusal must come before
    // the variant's question: asked stays 0.
    driver.call([] { ASSERT_OK(declare_client_state("GIOR"_cc)); });
    std::optional<PrintOutcome> outcome;
    start_zone_print(outcome);
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("un'altra operazione"));
    driver.answer("Correggi");
    EXPECT_EQ(outcome, PrintOutcome::Refused);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(running_client_state(), "GIOR"_cc) << "the other operation's";
    // The refused print left the other operation's state standing, so the test clears it.
    driver.call([] { clear_client_state(); });
}

} // namespace
