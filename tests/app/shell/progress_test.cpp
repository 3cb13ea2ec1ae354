#include "app/procedures.h"
#include "app/shell/connection.h"
#include "app/shell/dictionary.h"
#include "app/shell/progress.h"
#include "app/shell/status_window.h"
#include "app/shell/wizard.h"
#include "app/shell/wizard_window.h"
#include "database/connection.h"
#include "database/qrm.h"
#include "database/transaction.h"
#include "framework/runtime/files/folders.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/shell/event_loop.h"
#include "framework/ui/windows/windows.h"
#include "resources/resources.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

namespace fs = std::filesystem;

namespace {

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

class ProgressBoxes : public testing::Test {
protected:
    ProgressBoxes() { EXPECT_OK(open_data_dictionary()); }
    ~ProgressBoxes() override { close_data_dictionary(); }

    Driver driver{dialog_main_proc(registered_procedures())};
};

TEST_F(ProgressBoxes, TheDatabasesOwnBoxOpensBesideTheSharedOneAndEachHearsItsOwnKeys) {
    driver.call([] { open_main_status_window(); });
    const WindowId status = driver.window("Azienda");
    std::unique_ptr<ProgressBox> shared;
    driver.call([&] { shared = std::make_unique<ProgressBox>("Esportazione", 10, ProgressBox::Cancel::ByEscape); });
    const WindowId first = driver.active_window();
    EXPECT_FALSE(WMIsWindowVisible(status));

    driver.call([] { (void)client_library_callback(ClientNotice::OpenWorkBox, 0, 0, 100'000, 0); });
    const WindowId second = driver.active_window();
    ASSERT_NE(second, first);
    DialogDriver work(driver, second);
    EXPECT_EQ(work.text("MESS"), "Operazione in corso");
    driver.call([] { (void)client_library_callback(ClientNotice::StepWorkBox, 0, 0, 50'000, 0); });
    // 100,000 steps fit the bar at a quarter each.
    EXPECT_EQ(work.value("INDI"), 12'500);
    EXPECT_EQ(work.maximum("INDI"), 25'000);
    fs::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/progress-box.png").string(), second);
    driver.call([] { (void)client_library_callback(ClientNotice::CloseWorkBox, 0, 0, 0, 0); });
    EXPECT_FALSE(WMWindowExists(second));
    EXPECT_FALSE(WMIsWindowVisible(status));

    // The shared box still hears Esc once the other has gone.
    driver.activate(first);
    driver.key("Escape");
    EXPECT_TRUE(shared->is_cancelled());
    driver.call([&] { shared.reset(); });
    EXPECT_TRUE(WMIsWindowVisible(status));
}

TEST_F(ProgressBoxes, TheProgressWindowAsksBeforeItStartsAndCanBeCancelledWhileItRuns) {
    driver.call([] { open_main_status_window(); });
    const WindowId status = driver.window("Azienda");
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        ProgressWindow progress;
        progress.set_second_message("Articoli di magazzino");
        std::optional<bool> answer;
        driver.call([&] { answer = progress.start("Ricalcolo dei saldi degli articoli", 100'000); });
        DialogDriver window(driver);
        EXPECT_EQ(window.text("MESS"), "Ricalcolo dei saldi degli articoli");
        EXPECT_EQ(window.text("MES2"), "Articoli di magazzino");
        EXPECT_FALSE(window.is_visible("INDI"));
        EXPECT_FALSE(WMIsWindowVisible(status));
        if (!started) {
            window.press("Annulla");
            EXPECT_EQ(answer, false);
            EXPECT_FALSE(WMWindowExists(window.window()));
            EXPECT_TRUE(WMIsWindowVisible(status));
            continue;
        }
        window.press("Continua");
        ASSERT_EQ(answer, true);
        driver.call([&] {
            progress.set_second_message("Articolo 4.512 di 100.000");
            progress.set_code_text("ART-004512");
            progress.step(4'512);
        });
        EXPECT_EQ(window.value("INDI"), 4'512 / 4);
        EXPECT_FALSE(window.is_enabled("Continua"));
        fs::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/progress-window.png").string(), window.window());
        window.press("Annulla");
        EXPECT_TRUE(progress.is_cancelled());
    }
}

TEST_F(ProgressBoxes, DuringATransactionOnlyTheBoxHearsTheUser) {
    db::Location created;
    ASSERT_OK(create_company_archive(default_wizard_settings(2026), program_folder(), created));
    db::Connection connection;
    ASSERT_OK(connection.open(created));
    driver.call([] { hold_input_during_transactions(); });
    driver.call([] { open_setup_wizard(); });
    DialogDriver wizard(driver);
    // Found before the procedure starts: looking for it would let the procedure run on.
    const DialogItem& buttons = wizard.item("buts");
    const Point next =
        WMItemRectToWindow(wizard.dialog(), buttons.number, buttons.kind->read().parts.at(1).rect).center();

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        int flushes = 0;
        bool cancelled = false;
        driver.pause_at_flush(3);
        driver.call([&] {
            db::Transaction transaction;
            ProgressBox box("Ricalcolo", 100, ProgressBox::Cancel::ByEscape);
            for (; flushes < 200 && !box.is_cancelled(); ++flushes)
                SHFlushEvents();
            cancelled = box.is_cancelled();
        });
        // The procedure is under way: what is meant for another window goes nowhere.
        if (escape)
            driver.key("Escape");
        else
            driver.click(wizard.window(), next);
        EXPECT_EQ(cancelled, escape);
        EXPECT_EQ(flushes < 200, escape);
        EXPECT_TRUE(wizard.is_visible("Benvenuto"));
    }
    wizard.press("Avanti >>");
    EXPECT_TRUE(wizard.is_visible("Nome dell'archivio"));
    QRMLogout();
}

} // namespace
