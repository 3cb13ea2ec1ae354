// The windows of the order statistics, offered once the statistics are installed: their defaults and choices reach
// the statistics with the kind of orders; every second group, the last one too, disables the ranking and enables
// the detail.
#include "app/orders/order_statistics/order_statistics.h"
#include "app/shell/commands.h"
#include "framework/runtime/program_registry.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <vector>

namespace {

class OrderStatisticsWindows : public EmptyArchiveProgram {
protected:
    void install() {
        driver.call([this] {
            program_registry().amend([this] {
                set_order_statistics([this](const OrderStatisticsRequest& request, ByteView) {
                    runs.push_back(request);
                    return ok;
                });
            });
        });
    }

    std::vector<OrderStatisticsRequest> runs;
};

TEST_F(OrderStatisticsWindows, AreOfferedOnceInstalledAndHandOverTheirKindAndGroups) {
    // The statistics engine comes with the program; the test's own run takes its place.
    driver.call([] {
        EXPECT_TRUE(is_command_registered("STOR"_cc));
        EXPECT_TRUE(is_command_registered("STAQ"_cc));
    });
    install();
    driver.call([] { run_command("STOR"_cc); });
    {
        DialogDriver window(driver);
        EXPECT_TRUE(window.is_enabled("Classifica per:"));
        EXPECT_FALSE(window.is_enabled("Dettaglio"));
        EXPECT_TRUE(window.is_checked("Ordini confermati"));
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/customer_order_statistics_window.png").string(), window.window());
        window.choose("GRP2", "Codice di destinazione");
        EXPECT_FALSE(window.is_enabled("Classifica per:")) << "the twelfth entry has its block";
        EXPECT_TRUE(window.is_enabled("Dettaglio"));
        window.press("Accetta");
        window.press("Annulla");
    }
    driver.call([] { run_command("STAQ"_cc); });
    {
        DialogDriver window(driver);
        window.choose("GRP2", "Codice di destinazione");
        EXPECT_FALSE(window.is_enabled("Classifica per:"));
        window.press("Accetta");
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].kind, OrderStatisticsKind::CustomerOrders);
    EXPECT_EQ(runs[0].group_2, 12);
    EXPECT_TRUE(runs[0].confirmed);
    EXPECT_FALSE(runs[0].unconfirmed);
    EXPECT_EQ(runs[1].kind, OrderStatisticsKind::SupplierOrders);
    EXPECT_EQ(runs[1].group_2, 11);
}

} // namespace
