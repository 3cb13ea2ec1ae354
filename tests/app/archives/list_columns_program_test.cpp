// The real program keeps the columns that a user chose for a list, and where its windows were left, across a restart.
#include "app/archives/archive_commands.h"
#include "app/archives/archive_windows.h"
#include "app/archives/column_chooser.h"
#include "app/program.h"
#include "app/shell/archive_desc.h"
#include "app/shell/commands.h"
#include "framework/ui/windows/windows.h"
#include "records/tables/tbzo.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <optional>

namespace {

// Gives each column as its title and width, such as "Codice 6", so one comparison covers order,
// titles and widths. An unknown archive gives an empty list.
std::vector<std::string> titles_of(FourCharCode code) {
    std::vector<std::string> titles;
    if (const ArchiveDesc* archive = find_archive_desc(code))
        for (const ListColumn& column : archive->list.columns)
            titles.push_back(std::string(column.title_text()) + " " + std::to_string(column.width()));
    return titles;
}

class ProgramColumns : public testing::Test {
protected:
    ~ProgramColumns() override { driver.reset(); }

    /// The first start makes the empty archive with the wizard.
    void start(bool first) {
        // Constructing the driver starts the program. A later start relies on the archive that the
        // wizard made in the first one, so the first call in a test must pass true.
        driver.emplace(moxal_main_proc);
        if (!first)
            return;
        make_empty_archive_with_wizard(*driver);
    }

    std::vector<std::string> zone_columns() {
        std::vector<std::string> titles;
        driver->call([&] { titles = titles_of(TBZORecord::archive_code); });
        return titles;
    }

    std::optional<Driver> driver;
};

TEST_F(ProgramColumns, AddedColumnsAndChangedWidthsSurviveARestart) {
    start(true);
    EXPECT_EQ(zone_columns(), (std::vector<std::string>{"Codice 6", "Descrizione 40"}));
    driver->call([] { open_column_chooser(*find_archive_desc(TBZORecord::archive_code)); });
    DialogDriver chooser(*driver);
    // The rows of the list count from 1, while the difference of the iterators counts from 0,
    // hence the one added. The field is looked up by its title, so the test does not depend on its
    // place among the available ones.
    const int agent = [&] {
        const auto& fields = find_archive_desc(TBZORecord::archive_code)->list.available_fields;
        return static_cast<int>(std::ranges::find(fields, "Agente abbinato", &ListColumn::title_text) -
                                fields.begin()) +
               1;
    }();
    chooser.select_row("FAVA", agent);
    chooser.press("> >");
    // Row 2 of the shown columns is Descrizione, whose width goes from 40 to 30.
    chooser.select_row("FSHO", 2);
    chooser.press("Opzioni");
    DialogDriver options(*driver);
    options.enter("WIDE", "30");
    options.press("Accetta");
    // The options window is accepted before the chooser that opened it, and the columns are
    // compared after both.
    chooser.press("Accetta");
    EXPECT_EQ(zone_columns(), (std::vector<std::string>{"Codice 6", "Descrizione 30", "Agente abbinato 15"}));

    // Closing the frame ends the program. The exit code shows that it went through its own
    // closing, and only then is the driver dropped.
    driver->close(WindowId::Frame);
    ASSERT_TRUE(driver->exit_code());
    driver.reset();
    // A new process would start with no commands and no columns: this one forgets those of the first start.
    renew_program_registry();
    // The cached columns outlive the driver. If they stayed, the check after the restart could
    // pass without anything having been read back from where the choice was stored.
    column_cache() = {};
    start(false);
    EXPECT_EQ(zone_columns(), (std::vector<std::string>{"Codice 6", "Descrizione 30", "Agente abbinato 15"}));
}

TEST_F(ProgramColumns, TheListAndRecordWindowsOpenAgainWhereTheyWereLeft) {
    start(true);
    const std::string title = "Vettori - DATI-MOXAL";
    const auto open_list = [&] {
        driver->menu({"Tabelle", "Vendite", "Vettori"});
        return driver->window(title);
    };
    // Measures the client area relative to the parent, both before and after the restart, so the
    // two places can be compared directly.
    const auto place = [&](WindowId window) {
        Rect rect;
        driver->call([&] { rect = WMGetClientRectInParent(window); });
        return rect;
    };
    WindowId list = open_list();
    driver->call([&] { WMMoveWindow(list, 200, 150, 640, 420); });
    const Rect list_place = place(list);
    DialogDriver(*driver, list).press("Aggiungi");
    const WindowId record = driver->active_window();
    ASSERT_NE(record, list);
    // Only the position is given: with KeepSize the record window keeps its size, whereas the list
    // above is given a new size as well.
    driver->call([&] { WMMoveWindow(record, 120, 260, default_coordinate, default_coordinate, MoveFlags::KeepSize); });
    const Rect record_place = place(record);
    // The record window is closed by the user, the list by quitting.
    driver->close(record);
    // The list is still open here, so its place has to be saved as the program closes, not only
    // when a user closes the window.
    driver->close(WindowId::Frame);
    ASSERT_TRUE(driver->exit_code());
    driver.reset();
    renew_program_registry();
    column_cache() = {};

    start(false);
    list = open_list();
    // The rectangles are compared whole, so the list must come back with the size it was given as
    // well as the position.
    EXPECT_EQ(place(list), list_place);
    DialogDriver(*driver, list).press("Aggiungi");
    EXPECT_EQ(place(driver->active_window()), record_place);
}

TEST_F(ProgramColumns, TheFindWindowAndTheColumnWindowsOpenAgainWhereTheyWereLeft) {
    start(true);
    driver->menu({"Tabelle", "Vendite", "Vettori"});
    // The description belongs to the running program. The lambdas below use this variable by
    // reference, so looking it up again after the restart is enough for them to work on the new
    // one.
    ArchiveDesc* carriers = nullptr;
    driver->call([&] { carriers = find_archive_desc("TBVE"_cc); });
    ASSERT_NE(carriers, nullptr);
    const auto place = [&](WindowId window) {
        Rect rect;
        driver->call([&] { rect = WMGetClientRectInParent(window); });
        return rect;
    };
    // Each window is moved by the user and closed with its own button.
    const auto move = [&](WindowId window, int left, int top) {
        driver->call(
            [&] { WMMoveWindow(window, left, top, default_coordinate, default_coordinate, MoveFlags::KeepSize); });
        return place(window);
    };
    const auto open_find = [&] {
        driver->call([&] { open_find_window(*carriers); });
        return DialogDriver(*driver);
    };
    const auto open_chooser = [&] {
        driver->call([&] { open_column_chooser(*carriers); });
        return DialogDriver(*driver);
    };
    // The options concern the selected column, so a row is selected before the button is pressed.
    // The driver returned is for the window that has just opened.
    const auto open_options = [&](DialogDriver& chooser) {
        chooser.select_row("FSHO", 2);
        chooser.press("Opzioni");
        return DialogDriver(*driver);
    };

    DialogDriver find = open_find();
    const Rect find_place = move(find.window(), 140, 90);
    find.press("Annulla");
    DialogDriver chooser = open_chooser();
    const Rect chooser_place = move(chooser.window(), 60, 200);
    DialogDriver options = open_options(chooser);
    // If the options had not opened, the chooser itself would be moved and measured twice, and the
    // places would prove nothing.
    ASSERT_NE(options.window(), chooser.window());
    const Rect options_place = move(options.window(), 300, 240);
    // The options are closed before the chooser that they were opened from.
    options.press("Annulla");
    chooser.press("Annulla");
    driver->close(WindowId::Frame);
    ASSERT_TRUE(driver->exit_code());
    driver.reset();
    renew_program_registry();
    column_cache() = {};

    start(false);
    driver->menu({"Tabelle", "Vendite", "Vettori"});
    // The restart renewed the registry, so the pointer from the first run must not be used any
    // more.
    driver->call([&] { carriers = find_archive_desc("TBVE"_cc); });
    EXPECT_EQ(place(open_find().window()), find_place);
    // The find window is closed before the chooser opens, so that the next driver takes hold of
    // the chooser.
    DialogDriver(*driver).press("Annulla");
    DialogDriver reopened = open_chooser();
    EXPECT_EQ(place(reopened.window()), chooser_place);
    EXPECT_EQ(place(open_options(reopened).window()), options_place);
}

} // namespace
