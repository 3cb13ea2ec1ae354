// The preview in the real program: a spool file saved by an earlier print opened with "Apri una Stampa...", its pages,
// the page number window, a click on a linked code, and the live preview of a running print closed before its end.
#include "database/database.h"
#include "records/tables/tbzo.h"
#include "tests/app/print/zone_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int zone_rows = 100;
constexpr Rect first_code{first_code_left, first_code_top, first_code_left + code_width, first_code_top + row_height};

int temporary_files() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        count += entry.path().filename().string().starts_with("moxal-stampa-") ? 1 : 0;
    return count;
}

class SpoolPreview : public EmptyArchiveProgram {
protected:
    SpoolPreview() {
        // The temporary files of this test's previews, and no other's.
        if (const char* folder = std::getenv("TMPDIR"))
            previous_temporary_ = folder;
        setenv("TMPDIR", sandbox_path().c_str(), 1);
        driver.call([this] {
            TBZORecord zone;
            zone.code = "NO";
            zone.description = "Nord Italia";
            ASSERT_OK(db::append(zone));
            ASSERT_OK(save_zone_print(saved, zone_rows));
        });
    }

    DialogDriver open_saved() {
        driver.menu("APST"_cc);
        EXPECT_EQ(driver.file_dialog(), "Apri una stampa:");
        driver.choose_file(saved);
        return DialogDriver(driver, driver.window("Elenco zone"));
    }

    ~SpoolPreview() override {
        if (previous_temporary_)
            setenv("TMPDIR", previous_temporary_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string saved = sandbox_path("zone.PMSP").string();
    std::optional<std::string> previous_temporary_;
};

TEST_F(SpoolPreview, ASavedPrintOpensWithItsPages) {
    DialogDriver preview = open_saved();
    EXPECT_EQ(preview.text("PAGS"), "1/2");
    EXPECT_TRUE(preview.is_visible("Stampa"));
    EXPECT_FALSE(preview.is_visible("btan"));
    EXPECT_FALSE(preview.is_visible("INDI"));
    EXPECT_FALSE(preview.is_enabled("< Precedente"));
    const std::vector<std::string> first = driver.texts(preview.window());
    EXPECT_NE(std::ranges::find(first, "NO"), first.end());

    preview.press("Successiva >");
    EXPECT_EQ(preview.text("PAGS"), "2/2");
    EXPECT_FALSE(preview.is_enabled("Successiva >"));
    const std::vector<std::string> second = driver.texts(preview.window());
    EXPECT_NE(std::ranges::find(second, "Zona " + std::to_string(zone_rows)), second.end());
    EXPECT_EQ(std::ranges::find(second, "NO"), second.end());

    // A number past the last page beeps and goes to the last; 0 goes nowhere. The field takes no minus sign.
    const struct {
        const char* typed;
        const char* shown;
        int beeps;
    } numbers[] = {{"9", "2/2", 1}, {"1", "1/2", 0}, {"0", "1/2", 0}, {"2", "2/2", 0}};
    for (const auto& number : numbers) {
        (void)driver.take_beeps();
        preview.press("Pagina");
        DialogDriver asked(driver, driver.window("Vai alla pagina"));
        asked.enter("Pagina Numero:", number.typed);
        asked.press("OK");
        EXPECT_EQ(preview.text("PAGS"), number.shown) << number.typed;
        EXPECT_EQ(driver.take_beeps(), number.beeps) << number.typed;
    }

    driver.key("Escape");
    EXPECT_FALSE(driver.find_window("Elenco zone"));
    EXPECT_TRUE(std::filesystem::exists(saved)) << "a saved print stays where it is";
}

TEST_F(SpoolPreview, AClickOnALinkedCodeOpensItsRecord) {
    DialogDriver preview = open_saved();
    const Point code = preview.reach(preview.item("PMVW"), first_code);
    // A click beside the code, on the name, opens nothing.
    driver.click(preview.window(), code + Point{120, 0});
    EXPECT_FALSE(driver.find_window("Nord Italia"));
    driver.click(preview.window(), code);
    const std::vector<std::string> shown = driver.texts(driver.active_window());
    EXPECT_NE(std::ranges::find(shown, "Nord Italia"), shown.end());
}

TEST_F(SpoolPreview, ThePageKeysScrollAPageTallerThanTheWindowWhateverHasTheFocus) {
    DialogDriver preview = open_saved();
    const std::int64_t bottom = preview.maximum("VIEW");
    ASSERT_GT(bottom, 0) << "the page fits the window";
    // The page keys go down by a view at a time, stop at the foot of the page and come back to its head; they turn
    // no page, which is the buttons' work.
    std::int64_t shown = 0;
    for (int press = 0; press < 20 && shown < bottom; ++press) {
        driver.key("PageDown");
        EXPECT_GT(preview.value("VIEW"), shown);
        shown = preview.value("VIEW");
    }
    EXPECT_EQ(shown, bottom);
    driver.key("PageDown");
    EXPECT_EQ(preview.value("VIEW"), bottom);
    for (int press = 0; press < 20 && preview.value("VIEW") > 0; ++press)
        driver.key("PageUp");
    EXPECT_EQ(preview.value("VIEW"), 0);
    EXPECT_EQ(preview.text("PAGS"), "1/2");

    // With the focus moved on to another item the page keys still scroll the page.
    const std::string focused = preview.focus();
    driver.key("Tab");
    ASSERT_NE(preview.focus(), focused);
    driver.key("PageDown");
    EXPECT_GT(preview.value("VIEW"), 0) << "with the focus on " << preview.focus();
    driver.key("PageUp");
    EXPECT_EQ(preview.value("VIEW"), 0) << "with the focus on " << preview.focus();
    EXPECT_EQ(preview.text("PAGS"), "1/2");
}

TEST_F(SpoolPreview, AFileThatIsNoSpoolOpensNothing) {
    write_file(saved, "Non è una stampa");
    driver.menu("APST"_cc);
    driver.choose_file(saved);
    ASSERT_TRUE(driver.alert());
    EXPECT_NE(driver.alert()->text.find("non è una stampa salvata"), std::string::npos);
    driver.answer("Correggi");
    EXPECT_FALSE(driver.find_window("Stampa a Video"));
}

TEST_F(SpoolPreview, ALandscapePageShowsWholeAndTheWindowIsNamedAfterTheReport) {
    driver.call([] { ASSERT_OK(preview_zone_print(3, true)); });
    DialogDriver preview(driver, driver.window("Elenco zone"));
    EXPECT_EQ(preview.item("PMVW").rect.size(), (Size{840, 595}));
    const auto shows_names = [&] {
        const std::vector<std::string> shown = driver.texts(preview.window());
        return std::ranges::find(shown, "Zona 3") != shown.end();
    };
    EXPECT_TRUE(shows_names()) << "the right part of the page is cut";
    // A larger window lays its items out again, and the page keeps its size.
    driver.resize(preview.window(), 1000, 700);
    EXPECT_EQ(preview.item("PMVW").rect.size(), (Size{840, 595}));
    EXPECT_TRUE(shows_names());
    driver.close(preview.window());

    // A report without a name leaves the window its own title, and not the job's.
    driver.call([] { ASSERT_OK(preview_zone_print(3, false, "")); });
    EXPECT_TRUE(driver.find_window("Stampa a Video"));
    EXPECT_FALSE(driver.find_window("Elenco zone"));
}

TEST_F(SpoolPreview, ClosingTheLivePreviewStopsThePrintAndLeavesNoFile) {
    const int before = temporary_files();
    LiveZonePrint print;
    driver.call([&] {
        set_print_running();
        ASSERT_OK(print.start());
        ASSERT_OK(print.print(80));
    });
    // The first page shows while the print goes on.
    DialogDriver preview(driver, driver.window("Elenco zone"));
    EXPECT_EQ(preview.text("PAGS"), "1/1");
    EXPECT_TRUE(preview.is_visible("Annulla"));
    EXPECT_EQ(print_preview_window(), preview.window());
    EXPECT_EQ(temporary_files(), before + 1);

    driver.close(preview.window());
    EXPECT_TRUE(is_print_cancelled());
    EXPECT_EQ(print_preview_window(), WindowId::None);
    EXPECT_EQ(temporary_files(), before);
    // The print state tells the report to stop; a job that went on regardless hears it from the driver.
    driver.call([&] {
        EXPECT_OK(print.print(1));
        set_print_running();
        EXPECT_EQ(print.print(1), ER_CANCELLED);
        EXPECT_EQ(print.end(), ER_CANCELLED);
    });

    // The next print has a preview of its own, and a saved file opened meanwhile leaves the print state alone.
    set_print_running();
    driver.call([&] { ASSERT_OK(preview_zone_print(3)); });
    DialogDriver next(driver, driver.window("Elenco zone"));
    const WindowId running = print_preview_window();
    EXPECT_EQ(running, next.window());
    DialogDriver other = open_saved();
    driver.close(other.window());
    EXPECT_TRUE(is_print_running());
    EXPECT_EQ(print_preview_window(), running);
    driver.close(next.window());
    EXPECT_TRUE(is_print_running()) << "the print had ended";
    EXPECT_EQ(temporary_files(), before);
}

} // namespace
