// A window opens again where the user left it, also after the program has been closed, unless the workstation says
// otherwise; tables of older versions forget the windows whose layout has changed.
#include "app/shell/program_prefs.h"
#include "app/shell/window_positions.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/windows/windows.h"
#include "tests/driver/driver.h"
#include "tests/support/testing.h"

#include <cstring>

namespace {

/// A stored table of that version with these windows, at 10 points apart.
ByteVector stored_table(std::uint32_t version, std::initializer_list<int> windows, std::size_t capacity = 100) {
    std::vector<WindowPosEntry> entries(capacity);
    int place = 0;
    std::size_t i = 0;
    for (const int window : windows) {
        place += 10;
        entries[++i] = {window, place, place, place + 100, place + 50};
    }
    ByteVector bytes(capacity * sizeof(WindowPosEntry));
    std::memcpy(bytes.data(), entries.data(), bytes.size());
    const std::uint32_t head[3] = {static_cast<std::uint32_t>(windows.size()), 0, version};
    std::memcpy(bytes.data(), head, sizeof head);
    return bytes;
}

TEST(WindowPositions, OlderTablesForgetTheWindowsWhoseLayoutChanged) {
    const std::initializer_list<int> windows = {138, 141, 142, 153, 165, 176, 179, 245, 154, 155, 300};
    const WindowPositions first = WindowPositions::from_bytes(stored_table(0, windows));
    const WindowPositions older = WindowPositions::from_bytes(stored_table(377, windows));
    const WindowPositions current = WindowPositions::from_bytes(stored_table(378, windows));
    for (const int window : windows) {
        const bool relaid_later = window == 154 || window == 155;
        EXPECT_EQ(first.find(window).has_value(), window == 300) << window;
        EXPECT_EQ(older.find(window).has_value(), !relaid_later) << window;
        EXPECT_TRUE(current.find(window).has_value()) << window;
    }
    EXPECT_EQ(current.find(300), (Rect{110, 110, 210, 160}));

    // A count that the table cannot hold forgets everything.
    ByteVector damaged = stored_table(378, {300}, 2);
    damaged[0] = 2;
    EXPECT_EQ(WindowPositions::from_bytes(damaged).count(), 0u);
}

TEST(WindowPositions, TheTableGrowsByAHundredWhenItsLastEntryIsTaken) {
    WindowPositions table;
    for (int window = 1; window <= 98; ++window)
        table.store(window, {window, 0, window + 10, 10});
    table.store(99, {1, 2, 3, 4});
    EXPECT_EQ(table.capacity(), 100u);
    table.store(100, {5, 6, 7, 8});
    EXPECT_EQ(table.capacity(), 200u);
    EXPECT_EQ(table.count(), 100u);
    // A window stored again keeps its entry.
    table.store(99, {9, 9, 19, 19});
    EXPECT_EQ(table.count(), 100u);
    EXPECT_EQ(table.find(99), (Rect{9, 9, 19, 19}));
    EXPECT_EQ(WindowPositions::from_bytes(table.bytes()).find(100), (Rect{5, 6, 7, 8}));
}

TEST(WindowPositions, AWindowOpensAgainWhereItWasLeftAfterARestart) {
    Driver driver;
    const Rect place{60, 120, 460, 420};
    WindowId window = WindowId::None;
    driver.call([&] {
        window = WMNewWindow(place, "Prova", NewWindowFlags::Visible, "TEST"_cc,
                             [](WindowId, const WindowData&, WindowEvent, Arg, Arg) { return 0; });
        save_window_rect(321, window);
        WMDisposeWindow(window);
    });
    EXPECT_EQ(find_saved_window_rect(321), place);

    {
        ResFile prefs;
        ASSERT_OK(open_prefs_file(prefs));
        ASSERT_OK(save_window_positions(prefs));
        ASSERT_OK(RFCloseFile(prefs));
    }
    window_positions() = WindowPositions();
    ResFile prefs;
    ASSERT_OK(open_prefs_file(prefs));
    ASSERT_OK(load_window_positions(prefs));
    ASSERT_OK(RFCloseFile(prefs));
    EXPECT_EQ(find_saved_window_rect(321), place);

    // A workstation that keeps no places still remembers them, for when it does again.
    program_prefs().window_options = window_positions_not_kept;
    EXPECT_EQ(find_saved_window_rect(321), std::nullopt);
    window_positions().store(322, place);
    program_prefs() = default_program_prefs();
    EXPECT_EQ(find_saved_window_rect(322), place);
    window_positions() = WindowPositions();
}

// A saved place is taken again only while the window's title bar can be reached: the point 4 in from its corner on the
// desk, below the desk's top 40 points, wherever the desk begins.
TEST(WindowPositions, ASavedPlaceCountsOnlyWhileItsTitleBarCanBeReached) {
    const Rect screen{0, 0, 1366, 768};
    const Rect below_menus{0, 24, 1366, 768};
    struct Case {
        const char* name;
        Rect area;
        Point corner;
        bool visible;
    };
    const Case cases[] = {
        {"well inside", screen, {100, 100}, true},
        {"in the top band", screen, {100, 35}, false},
        {"just below the top band", screen, {100, 36}, true},
        {"above the desk", screen, {100, -20}, false},
        {"its point on the left edge", screen, {-4, 100}, true},
        {"left of the desk", screen, {-5, 100}, false},
        {"its point on the last column", screen, {1361, 100}, true},
        {"right of the desk", screen, {1362, 100}, false},
        {"its point on the last line", screen, {100, 763}, true},
        {"below the desk", screen, {100, 764}, false},
        {"a desk that begins lower, in its band", below_menus, {100, 59}, false},
        {"a desk that begins lower, below its band", below_menus, {100, 60}, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(check_window_pos_visible(Rect::at(test.corner, {400, 300}), test.area), test.visible) << test.name;
}

TEST(WindowPositions, ANewPreferencesFileGetsAnEmptyTable) {
    ResFile prefs;
    ASSERT_OK(open_prefs_file(prefs));
    ASSERT_OK(load_window_positions(prefs));
    EXPECT_EQ(RFResourceSize(prefs, "PRCT"_cc, 1).value(), 2000);
    ASSERT_OK(RFCloseFile(prefs));
    EXPECT_EQ(window_positions().count(), 0u);
}

} // namespace
