// "Listino Attivo" on its own: the list chosen becomes the company's active list on the server, and "Annulla" changes
// nothing.
#include "app/program.h"
#include "app/warehouse/articles/active_list.h"
#include "database/database.h"
#include "database/qrm.h"
#include "records/core/syst.h"
#include "records/warehouse/dbli.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace {

// Stores two price lists with a gap between their numbers, 1 and 5, so that a list's number
// differs from its position in the window.
class ActiveListWindow : public testing::Test {
protected:
    ActiveListWindow() {
        start_on_preset_archive(driver);
        driver.call([] {
            for (const auto& [number, name] : {std::pair{1, "Ingrosso"}, std::pair{5, "Dettaglio"}}) {
                DBLIRecord list{};
                list.number = static_cast<std::int16_t>(number);
                list.description = name;
                list.long_description = std::string("Listino ") + name;
                ASSERT_GT(db::append(list).value(), 0);
            }
        });
    }

    // The window is opened first and the DialogDriver made afterwards, so that it has a window to
    // work on.
    DialogDriver open() {
        driver.call([] {
            ArchiveDesc none;
            open_active_list_window(none);
        });
        return DialogDriver(driver);
    }

    /// As the server holds it.
    std::int16_t active_list() {
        // Filled by a fresh request each time, so the tests see what was saved and not what the
        // window shows.
        SystemStatus status{};
        driver.call([&] { ASSERT_OK(QRMUpdate_Local_Systatus(status)); });
        return status.till_price_list.get();
    }

    Driver driver{moxal_main_proc};
};

TEST_F(ActiveListWindow, TheChosenListBecomesTheCompanysActiveOne) {
    DialogDriver window = open();
    // The second row is list 5. Were the row's position saved in place of the list's number, the
    // active list below would be 2.
    EXPECT_EQ(window.row("LIST", 2), (std::vector<std::string>{"     5  Listino Dettaglio"}));
    window.select_row("LIST", 2);
    window.press("Accetta");
    EXPECT_EQ(active_list(), 5);

    DialogDriver again = open();
    // A different row is selected before cancelling. With list 5 still selected, the test could
    // not tell a cancelled choice from a saved one.
    again.select_row("LIST", 1);
    again.press("Annulla");
    EXPECT_EQ(active_list(), 5);
}

} // namespace
