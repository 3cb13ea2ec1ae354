// The windows of the sales utilities on the preset company: the statistics and the commissions are offered only once
// their package installs its run, the check of the lots from the start; then each window proposes what it should, its
// options follow one another, and "Accetta" hands the run what the user chose.
#include "app/program.h"
#include "app/sales/utilities/sales_utilities.h"
#include "app/shell/commands.h"
#include "app/shell/menus.h"
#include "database/database.h"
#include "framework/runtime/program_registry.h"
#include "records/core/syst.h"
#include "tests/app/support/preset_start.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

namespace {

struct StatisticsRun {
    bool two_level = false;
    SalesStatisticsData choices{};
    SalesStatisticsSelectionForm selection{};
};

class SalesUtilities : public testing::Test {
protected:
    SalesUtilities() { start_on_preset_archive(driver); }

    void install_runs() {
        driver.call([this] {
            program_registry().amend([this] {
                const auto statistics = [this](bool two_level) {
                    return [this, two_level](const SalesStatisticsData& choices,
                                             const SalesStatisticsSelectionForm& selection, ByteView) {
                        statistics_runs.push_back({two_level, choices, selection});
                    };
                };
                set_sales_statistics(statistics(false), statistics(true));
                set_commission_generation([this](const CommissionGeneration& run) { generations.push_back(run); });
                set_commission_deletion([this](DayNumber through) { deletions.push_back(through); });
                set_lot_check([this](bool definitive) { lot_checks.push_back(definitive); });
            });
            refresh_menus();
        });
    }

    DialogDriver open(FourCharCode command, std::string_view title) {
        driver.menu(command);
        return DialogDriver(driver, driver.window(title));
    }

    void shoot(const DialogDriver& window, const std::string& name) {
        std::filesystem::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/" + name + ".png").string(), window.window());
    }

    Driver driver{moxal_main_proc};
    std::vector<StatisticsRun> statistics_runs;
    std::vector<CommissionGeneration> generations;
    std::vector<DayNumber> deletions;
    std::vector<bool> lot_checks;
};

TEST_F(SalesUtilities, EveryRunIsOfferedFromTheStart) {
    // The statistics, the commissions' runs and the check of the lots come with the program.
    for (const FourCharCode code : {"STVE"_cc, "ASEF"_cc, "GEPR"_cc, "CLPR"_cc, "VERL"_cc}) {
        EXPECT_TRUE(is_command_registered(code)) << code_to_text(code);
        EXPECT_TRUE(driver.menu_state(code)) << code_to_text(code);
    }
}

TEST_F(SalesUtilities, TheStatisticsWindowOffersARankingForOneLevelAndTheSummaryForArticles) {
    install_runs();
    DialogDriver window = open("STVE"_cc, "Statistiche di Vendita");
    EXPECT_EQ(window.text("GRP2"), "Nessuno");
    EXPECT_TRUE(window.is_checked("Scarico a Cliente"));
    EXPECT_FALSE(window.is_checked("Vendita Corrispettivi"));
    EXPECT_TRUE(window.is_checked("Fattura"));
    EXPECT_TRUE(window.is_checked("Ricevuta Fiscale"));
    EXPECT_FALSE(window.is_enabled("BASE"));
    EXPECT_TRUE(FormDriver(driver, window).is_protected("MAGA"));
    shoot(window, "sales-statistics-window");

    window.press("Classifica per:");
    EXPECT_TRUE(window.is_enabled("BASE"));
    // A second grouping makes two levels, which have no ranking.
    window.choose("GRP2", "Articoli di Magazzino");
    EXPECT_FALSE(window.is_enabled("CLAS"));
    EXPECT_FALSE(window.is_enabled("BASE"));
    window.choose("DETT", "Riassuntiva");
    EXPECT_EQ(window.value("DETT"), 3);
    // The summary belongs to the articles' margins: another grouping takes it back.
    window.choose("GRP2", "Zone");
    EXPECT_EQ(window.value("DETT"), 1);
    window.choose("GRP2", "Nessuno");
    EXPECT_TRUE(window.is_enabled("CLAS"));
    EXPECT_TRUE(window.is_enabled("BASE"));

    window.choose("MAGA", "del solo Magazzino");
    FormDriver form(driver, window);
    EXPECT_FALSE(form.is_protected("MAGA"));
    form.enter("MAGA", "01");
    driver.key("Tab");
    form.enter("DDAT", "01/03/2025");
    driver.key("Tab");
    window.press("Accetta");
    window.choose("GRP2", "Clienti/Fornitori");
    window.press("Accetta");

    ASSERT_EQ(statistics_runs.size(), 2u);
    EXPECT_FALSE(statistics_runs[0].two_level);
    EXPECT_EQ(statistics_runs[0].choices.ranking.get(), 1u);
    EXPECT_EQ(statistics_runs[0].choices.warehouse_mode, 2);
    EXPECT_EQ(statistics_runs[0].choices.movement_kinds.get(), 0x2u);
    EXPECT_EQ(statistics_runs[0].choices.document_types.get(), 0x7Fu);
    EXPECT_EQ(statistics_runs[0].selection.maga, Text<2>("01"));
    EXPECT_EQ(statistics_runs[0].selection.ddat, DTDayFromYMD(2025, 3, 1));
    EXPECT_TRUE(statistics_runs[1].two_level);
    EXPECT_EQ(statistics_runs[1].choices.second_grouping, 5);
}

TEST_F(SalesUtilities, TheCommissionWindowsProposeTheDaysAfterTheLastGenerationAndOfTheLastList) {
    driver.call([] {
        SystemStatus status;
        must(db::read(status, db::current_company()));
        status.commissions_updated = DTDayFromYMD(2025, 2, 28);
        status.commissions_printed = DTDayFromYMD(2025, 1, 31);
        must(db::put(status, db::current_company()));
    });
    install_runs();
    DialogDriver generation = open("GEPR"_cc, "Generazione Provvigioni");
    EXPECT_EQ(WMGetFormRecord<CommissionGenerationForm>(generation.dialog(), "FM01"_cc)->ddat,
              DTDayFromYMD(2025, 3, 1));
    EXPECT_TRUE(generation.is_checked("Doc.Fiscali"));
    shoot(generation, "commission-generation-window");
    generation.press("Agenti");
    FormDriver(driver, generation).enter("ADAT", "31/03/2025");
    driver.key("Tab");
    generation.press("Accetta");
    ASSERT_EQ(generations.size(), 1u);
    EXPECT_EQ(generations[0].source, CommissionRateSource::Agents);
    EXPECT_EQ(generations[0].from, DTDayFromYMD(2025, 3, 1));
    EXPECT_EQ(generations[0].to, DTDayFromYMD(2025, 3, 31));
    generation.press("Annulla");

    DialogDriver deletion = open("CLPR"_cc, "Cancellazione Provvigioni");
    EXPECT_EQ(WMGetFormRecord<CommissionDeletionForm>(deletion.dialog(), "FM01"_cc)->data, DTDayFromYMD(2025, 1, 31));
    shoot(deletion, "commission-deletion-window");
    deletion.press("Accetta");
    EXPECT_THAT(deletions, testing::ElementsAre(DTDayFromYMD(2025, 1, 31)));
    deletion.press("Annulla");

    DialogDriver lots = open("VERL"_cc, "Verifica dei Lotti");
    EXPECT_TRUE(lots.is_checked("Provvisoria"));
    shoot(lots, "lot-check-window");
    lots.press("Accetta");
    lots.press("Definitiva");
    lots.press("Accetta");
    EXPECT_THAT(lot_checks, testing::ElementsAre(false, true));
}

} // namespace
