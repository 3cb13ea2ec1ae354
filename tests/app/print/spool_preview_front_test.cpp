// A report sent to the screen through the print dialog: its pages show while it runs, and the preview's "Annulla", or
// closing the preview, stops it as the dialog's own button does, without a message, and lets the next print start.
#include "app/print/preview_window.h"
#include "app/print/print_state.h"
#include "app/procedures.h"
#include "app/shell/commands.h"
#include "app/shell/dictionary.h"
#include "framework/platform/printing.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item_kind.h"
#include "resources/print/print_dialog.h"
#include "resources/resources.h"
#include "tests/app/print/front_reports.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

namespace {

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

void restore_temporary_folder(const std::optional<std::string>& folder) {
    if (folder)
        setenv("TMPDIR", folder->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

int temporary_spools() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        count += entry.path().filename().string().starts_with("moxal-stampa-") ? 1 : 0;
    return count;
}

class PreviewThroughTheDialog : public testing::Test {
protected:
    PreviewThroughTheDialog() {
        // The temporary files of this test's previews, and no other's.
        if (const char* folder = std::getenv("TMPDIR"))
            previous_temporary_ = folder;
        setenv("TMPDIR", sandbox_path().c_str(), 1);
        EXPECT_OK(open_data_dictionary());
        previous_ = set_error_reporter([this](ErrorCode code, FourCharCode tag, std::string_view text, Severity) {
            reported.emplace_back(code, tag);
            reported_texts.emplace_back(text);
        });
        write_modules();
    }
    ~PreviewThroughTheDialog() override {
        restore_temporary_folder(previous_temporary_);
        clear_client_state();
        set_error_reporter(previous_);
        close_data_dictionary();
    }

    /// Starts a report of so many rows to the screen; with `flushes`, returns while it still runs.
    DialogDriver start_preview(std::optional<PrintOutcome>& outcome, int rows, int flushes = 0) {
        driver.call([&outcome, rows] { outcome = print_rows(rows); });
        DialogDriver dialog(driver, driver.window("Stampa"));
        dialog.press("Video");
        if (flushes > 0)
            driver.pause_at_flush(flushes);
        dialog.press("Stampa");
        return DialogDriver(driver, print_state().preview != WindowId::None ? print_state().preview
                                                                            : driver.window("Stampa a Video"));
    }

    std::vector<std::pair<ErrorCode, FourCharCode>> reported;
    std::vector<std::string> reported_texts;
    Driver driver{dialog_main_proc(registered_procedures())};

private:
    ErrorReporter previous_;
    std::optional<std::string> previous_temporary_;
};

TEST_F(PreviewThroughTheDialog, ClosingThePreviewStopsTheReportAndTheNextOneStarts) {
    const int before = temporary_spools();
    std::optional<PrintOutcome> outcome;
    const DialogDriver running = start_preview(outcome, 3000, 40);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(running.text("PAGS").substr(0, 2), "1/") << "the first page shows before the report ends";
    EXPECT_TRUE(running.is_visible("Annulla"));
    EXPECT_FALSE(running.is_visible("Stampa"));
    EXPECT_EQ(temporary_spools(), before + 1);
    // The gauge stands where the report is, of all its rows.
    EXPECT_EQ(running.maximum("INDI"), 3000);
    EXPECT_GT(running.value("INDI"), 0);
    EXPECT_LT(running.value("INDI"), 3000);

    driver.close(running.window());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Cancelled);
    EXPECT_TRUE(reported.empty()) << reported.front().first.value();
    EXPECT_EQ(temporary_spools(), before);

    // The next report runs to its end, and its preview is then ready to print.
    outcome.reset();
    const DialogDriver next = start_preview(outcome, 5);
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    EXPECT_EQ(next.text("PAGS"), "1/1");
    EXPECT_FALSE(next.is_enabled("< Precedente"));
    EXPECT_FALSE(next.is_enabled("Successiva >"));
    EXPECT_TRUE(next.is_visible("Stampa"));
    EXPECT_FALSE(next.is_visible("btan"));
    driver.close(next.window());
    EXPECT_EQ(temporary_spools(), before);
}

TEST_F(PreviewThroughTheDialog, ThePreviewsAnnullaStopsTheReportAndKeepsItsPages) {
    const int before = temporary_spools();
    std::optional<PrintOutcome> outcome;
    DialogDriver preview = start_preview(outcome, 3000, 40);
    ASSERT_FALSE(outcome);
    // While the print runs, the button is clicked where it is: looking for it would let the print run on.
    const DialogItem& cancel = preview.item("btan");
    const Rect button = cancel.kind->read().parts.at(0).rect;
    driver.click(preview.window(), WMItemRectToWindow(preview.dialog(), cancel.number, button).center());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Cancelled);
    EXPECT_TRUE(reported.empty());
    // What was printed stays to be looked at, until the window closes.
    EXPECT_NE(preview.text("PAGS"), "0/0");
    EXPECT_EQ(temporary_spools(), before + 1);
    driver.close(preview.window());
    EXPECT_EQ(temporary_spools(), before);

    outcome.reset();
    const DialogDriver next = start_preview(outcome, 5);
    EXPECT_EQ(outcome, PrintOutcome::Completed);
}

TEST_F(PreviewThroughTheDialog, APrintToDiskOpensAgainInThePreview) {
    std::optional<PrintOutcome> outcome;
    driver.call([&outcome] { outcome = print_rows(150); });
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Disco");
    dialog.choose("DIMO", "Standard");
    dialog.press("Stampa");
    driver.choose_file(sandbox_path("elenco").string());
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    ASSERT_TRUE(std::filesystem::exists(sandbox_path("elenco.pmsp")));

    register_preview_commands();
    driver.call([] { run_command("APST"_cc); });
    EXPECT_EQ(driver.file_dialog(), "Apri una stampa:");
    driver.choose_file(sandbox_path("elenco.pmsp").string());
    const DialogDriver preview(driver, print_state().preview == WindowId::None ? driver.active_window()
                                                                               : print_state().preview);
    EXPECT_EQ(print_state().preview, WindowId::None) << "a saved print is no running one";
    EXPECT_EQ(preview.text("PAGS"), "1/3");
    const std::vector<std::string> shown = driver.texts(preview.window());
    EXPECT_NE(std::ranges::find(shown, "Elenco di prova"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Riga stampata"), shown.end());
    EXPECT_TRUE(preview.is_visible("Stampa"));
    EXPECT_TRUE(reported.empty());
}

TEST_F(PreviewThroughTheDialog, WithoutAPrinterThePreviewsPrintSaysWhatToDo) {
    if (platform::has_system_printer())
        GTEST_SKIP() << "this machine has a printer";
    std::optional<PrintOutcome> outcome;
    DialogDriver preview = start_preview(outcome, 3);
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    preview.press("Stampa");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("stampare a video o su disco"));
    driver.answer("Correggi");
    EXPECT_TRUE(reported.empty());
}

} // namespace
