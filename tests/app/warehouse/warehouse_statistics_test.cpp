// The warehouse statistics' window, which is offered once the statistics are installed: its defaults and choices
// reach them with one level of grouping or two; and the descriptions of the keys that the statistics group by.
#include "app/shell/commands.h"
#include "app/warehouse/utilities/statistics_hook.h"
#include "database/database.h"
#include "framework/runtime/program_registry.h"
#include "records/tables/tbct.h"
#include "records/warehouse/dbmg.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <filesystem>
#include <vector>

namespace {

/// What the statistics were handed, copied out of the window.
struct HandedOver {
    bool grouped;
    int second_grouping;
    std::uint32_t movement_kinds;
};

class WarehouseStatisticsWindow : public EmptyArchiveProgram {
protected:
    void install() {
        driver.call([this] {
            program_registry().amend([this] {
                set_warehouse_statistics([this](const WarehouseStatisticsRequest& request) {
                    runs.push_back(
                        {request.grouped, request.options.second_grouping, request.options.movement_kinds.get()});
                    return ok;
                });
            });
        });
    }

    std::vector<HandedOver> runs;
};

TEST_F(WarehouseStatisticsWindow, IsOfferedOnceInstalledAndHandsOverOneOrTwoLevels) {
    // The statistics engine comes with the program; the test's own run takes its place.
    driver.call([] { EXPECT_TRUE(is_command_registered("STMG"_cc)); });
    install();
    driver.call([] { run_command("STMG"_cc); });
    DialogDriver window(driver);
    EXPECT_TRUE(window.is_enabled("Classifica"));
    EXPECT_FALSE(window.is_enabled("Dettaglio"));
    EXPECT_TRUE(window.is_checked("Vendita Corrispettivi"));
    EXPECT_TRUE(window.is_checked("Scarico a Cliente"));
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/warehouse_statistics_window.png").string(), window.window());
    window.press("Accetta");

    window.choose("GRP2", "Articoli di Magazzino");
    EXPECT_FALSE(window.is_enabled("Classifica"));
    EXPECT_TRUE(window.is_enabled("Dettaglio"));
    window.press("Accetta");

    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].grouped);
    EXPECT_EQ(runs[0].movement_kinds, 288u);
    EXPECT_TRUE(runs[1].grouped);
    EXPECT_EQ(runs[1].second_grouping, 3);
}

TEST_F(WarehouseStatisticsWindow, AKeyIsDescribedByItsRecordOrSaidToBeMissing) {
    driver.call([] {
        TBCTRecord category{};
        category.code = "FER";
        category.description = "Ferramenta";
        ASSERT_OK(db::append(category));
        DBMGRecord article{};
        article.code = "A001";
        article.description = "Vite a testa piatta";
        ASSERT_OK(db::append(article));

        EXPECT_EQ(describe_category_key("FER"), "Ferramenta");
        EXPECT_EQ(describe_category_key("XYZ"), "Categoria non in archivio");
        DBMGRecord band{};
        EXPECT_EQ(describe_article_key("A001", RecordDescriptor(band)), "Vite a testa piatta");
        EXPECT_EQ(band.code.view(), Text<16>("A001").view());
        EXPECT_EQ(describe_article_key("#Trasporto"), "Riga descrittiva");
        EXPECT_EQ(describe_article_key("A999"), "Articolo non in archivio");
        EXPECT_EQ(describe_typology_key("ZZ"), "Tipologia non in archivio");
    });
}

} // namespace
