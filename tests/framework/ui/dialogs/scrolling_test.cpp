// Lists, scroll bars, gauges and scrolling areas.
#include "framework/platform/events.h"
#include "framework/ui/dialogs/list_item.h"
#include "framework/ui/dialogs/scroll_area_item.h"
#include "framework/ui/windows/update.h"
#include "tests/framework/ui/dialogs/dialog_fixture.h"
#include "tests/framework/ui/dialogs/resources/controls.h"

namespace {

// Gives the list its text on demand, so no rows are stored: row 7 becomes "Riga 7". The answer
// DrawText tells the list to draw what was put in `call.text`.
ListAnswer numbered_rows(ListCall& call) {
    call.text = call.selector == ListSelector::Header ? "Descrizione" : "Riga " + std::to_string(call.row);
    return ListAnswer::DrawText;
}

// The layout is asked for at each call, so the point fits the thumb's present position.
Point middle_of(const ScrollBar& bar, ScrollPart part) { return bar.layout().part_rect(part).center(); }

// Opens the control windows with a list of a chosen length and logs what the scroll bars report.
class Scrolling : public DialogFixture {
protected:
    // The reaction is set before the opening because WLayout and WSet arrive during it: the first
    // supplies the row procedure, the second the number of rows. `rows` is captured by value,
    // since the reaction outlives this call.
    DialogDriver open_with_rows(int window, int rows) {
        react = [this, rows](const DialogEvent& event) {
            if (event.operation == WLayout)
                WMSetListRowProc(event.dialog, "LIST"_cc, numbered_rows);
            if (event.operation == WSet)
                Item(event.dialog, "LIST"_cc).set(rows);
            if (event.operation == WScrollBegin || event.operation == WScrollEnd)
                moves.push_back(event.operation == WScrollBegin ? "begin" : "end");
            if (event.operation == WRowHit)
                moves.push_back(std::to_string(event.b.integer()) + ">" + std::to_string(event.a.integer()));
            return ok;
        };
        return open(members::ctrl, window);
    }

    Lines moves;
};

TEST_F(Scrolling, TheThumbReachesTheLastOfManyRows) {
    DialogDriver rows = open_with_rows(windows::rows, 200'000);
    const ListControl& list = *WMGetListControl(rows.dialog(), "LIST"_cc);
    // With far more rows than pixels, one pixel of the drag stands for many rows, so rounding
    // could miss the end. The end of the bar must still give exactly row 200000.
    driver.drag(rows.window(), middle_of(*list.vertical_bar, ScrollPart::Thumb),
                list.vertical_bar->rect().bottom_right());
    EXPECT_EQ(driver.texts(rows.window(), list.rows_rect).back(), "Riga 200000");

    rows.open_row("LIST", 200'000);
    // Opening a row first selects it, reported with 0, and then opens it, reported with 1.
    EXPECT_EQ(take_choices(), (Lines{"LIST 0 200000", "LIST 1 200000"}));
    EXPECT_EQ(rows.dialog().data<RowsData>().list.selected_row, 200'000);
}

TEST_F(Scrolling, AListFollowsTheKeysAndKeepsItsRecord) {
    DialogDriver rows = open_with_rows(windows::rows, 50);
    const ListData& stored = rows.dialog().data<RowsData>().list;
    const ListControl& list = *WMGetListControl(rows.dialog(), "LIST"_cc);
    for (const char* key : {"Down", "Up", "PageDown", "End"})
        driver.key(key);
    // Four keys give three choices: Down selects row 1, Up has nowhere to go and reports nothing,
    // PageDown goes from 1 to 11, and End to 50.
    EXPECT_EQ(take_choices(), (Lines{"LIST 0 1", "LIST 0 11", "LIST 0 50"}));

    driver.wheel(rows.window(), list.rows_rect.center(), -1);
    // The wheel moves the rows shown but not the selection, which is still row 50 further down.
    EXPECT_EQ(list.first_row, 40);

    Item(rows.dialog(), "PAGE"_cc).hide();
    EXPECT_FALSE(list.vertical_bar->is_visible());
    Item(rows.dialog(), "PAGE"_cc).show();
    EXPECT_TRUE(list.vertical_bar->is_visible());
    EXPECT_EQ(rows.text("LIST"), "Riga 50");

    Item(rows.dialog(), "LIST"_cc).set(20);
    EXPECT_EQ(stored.row_count, 20);
    // Rows count from 1, so 0 means none: the selected row 50 does not exist among 20.
    EXPECT_EQ(stored.selected_row, 0);
}

TEST_F(Scrolling, AScrollBarReportsEachMoveBetweenABeginningAndAnEnd) {
    DialogDriver rows = open_with_rows(windows::rows, 0);
    const Item bar(rows.dialog(), "STEP"_cc);
    const Rect body = rows.item("STEP").body();
    // A click 8 pixels from the right end hits the arrow that steps forward, from 1 to 2.
    driver.click(rows.window(), {body.right - 8, body.center().y});
    driver.key("Tab");
    driver.key("PageDown");
    EXPECT_EQ(std::exchange(moves, {}), (Lines{"begin", "1>2", "end", "begin", "2>12", "end"}));

    bar.select(5);
    // The plain select(5) is silent, while this form reports its move. 99 is held to the upper
    // limit, hence "5>30", with no beginning or end around it.
    bar.send(WSelect, 1, 99);
    driver.wheel(rows.window(), {2, body.center().y}, -1);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves.front(), "5>30");
    // The wheel turn made the second of the two reports and took the bar back from its upper end.
    EXPECT_LT(rows.dialog().data<RowsData>().step, 30);
}

TEST_F(Scrolling, AGaugeKeepsItsValueInRangeAndDrawsOnlyWhileShown) {
    DialogDriver rows = open_with_rows(windows::rows, 0);
    const Item gauge(rows.dialog(), "INDI"_cc);
    const auto middle = [&] { return driver.pixel(rows.window(), rows.item("INDI").body().center()); };
    // Sets the range from 10 to 50, and the value starts at its lower end.
    gauge.send(WPreset, 10, 50);
    EXPECT_EQ(rows.value("INDI"), 10);
    const Color empty = middle();
    gauge.select(70);
    // 70 lies above the range and is held to 50.
    EXPECT_EQ(rows.value("INDI"), 50);
    EXPECT_NE(middle(), empty);

    gauge.hide();
    // The background must be painted where the gauge was before its colour is read.
    driver.settle();
    const Color background = middle();
    // 45 is 35 of the 40 units in the range, well past the middle, so a gauge that drew while
    // hidden would change the pixel read there.
    gauge.select(45);
    EXPECT_EQ(middle(), background);
}

TEST_F(Scrolling, AnAreaBringsItsLastItemIntoView) {
    DialogDriver area = open_with_rows(windows::area, 30);
    ScrollGrid& grid = *WMGetItemGrid(area.dialog(), "VIEW"_cc);
    ASSERT_EQ(grid.frame.size(), (Size{400, 300}));
    const Rect last = area.item("LAST").rect;

    LSGridShowRect(grid, last);
    driver.settle();
    // Converts with the present scroll, so it has to come after the area has moved.
    const Rect shown = LSGridRectToWindow(grid, last);
    EXPECT_TRUE(grid.view.contains(shown));
    EXPECT_EQ(driver.texts(area.window(), shown), Lines{"In fondo"});
    EXPECT_GT(grid.scroll.y, 0);
    EXPECT_EQ((Point{grid.horizontal_bar.control->position(), grid.vertical_bar.control->position()}), grid.scroll);
    // The list has been scrolled out of sight, and its bar must not show outside the area.
    EXPECT_EQ(WMGetListControl(area.dialog(), "LIST"_cc)->vertical_bar->shown_rect(), Rect{});

    driver.click(area.window(), shown.center());
    EXPECT_EQ(take_choices(), Lines{"LAST 1 1"});

    driver.key("Tab");
    driver.type("Rossi");
    EXPECT_EQ(area.text("NAME"), "Rossi");
    // Typing into a field further up has brought the area back to its top.
    EXPECT_EQ(grid.scroll.y, 0);
}

TEST_F(Scrolling, AnAreaMovesWhatItShowsAndPaintsOnlyWhatComesIntoView) {
    DialogDriver area = open_with_rows(windows::area, 30);
    ScrollGrid& grid = *WMGetItemGrid(area.dialog(), "VIEW"_cc);
    const WindowId window = area.window();
    const auto picture = [&] { return find_port(window)->surface().snapshot().to_png(); };
    for (const Point step : {Point{0, 10}, Point{0, 50}, Point{30, 0}, Point{0, -20}}) {
        Region waiting;
        // The update region is read in the same call as the scroll, before any painting can empty
        // it.
        driver.call([&] {
            LSGridScrollBy(grid, step.x, step.y);
            waiting = WMGetUpdateRgn(window).intersected(grid.view);
        });
        const Rect view = grid.view;
        // Only the uncovered strip may wait for painting: a step of 0, 50 leaves one 50 pixels
        // high and as wide as the view.
        EXPECT_EQ(waiting.bounds().height(), step.y != 0 ? std::abs(step.y) : view.height()) << step.y;
        EXPECT_EQ(waiting.bounds().width(), step.x != 0 ? std::abs(step.x) : view.width()) << step.x;
        const ByteVector moved = picture();
        const Lines texts = driver.texts(window, view);
        // Has the whole window drawn afresh. The picture must equal the earlier one, made up of
        // moved pixels and a painted strip.
        driver.call([&] { WMInvalRect(window); });
        // Compared inside EXPECT_TRUE so that a failure prints the step and not the bytes of two
        // images.
        EXPECT_TRUE(picture() == moved) << step.x << ", " << step.y;
        EXPECT_EQ(driver.texts(window, view), texts);
    }
}

TEST_F(Scrolling, AnAreaStepsAndStopsAtItsEnds) {
    DialogDriver area = open_with_rows(windows::area, 30);
    ScrollGrid& grid = *WMGetItemGrid(area.dialog(), "VIEW"_cc);
    driver.click(area.window(), middle_of(*grid.vertical_bar.control, ScrollPart::LineForward));
    driver.click(area.window(), middle_of(*grid.vertical_bar.control, ScrollPart::PageForward));
    // One line and one page forward add up to 60.
    EXPECT_EQ(grid.scroll, (Point{0, 60}));
    area.select_row("LIST", 20);
    EXPECT_EQ(take_choices(), Lines{"LIST 0 20"});

    // Both targets lie outside the content, and the result names both axes. Across, the scroll
    // stops where the right edge of the content, at 590, meets that of the view: a view 384 wide
    // gives 206.
    EXPECT_EQ(LSGridScrollTo(grid, GridAxes::None, 5000, -1), GridAxes::Both);
    EXPECT_EQ(grid.scroll, (Point{590 - grid.view.width(), 0}));

    // With its bar gone, nothing could bring the left edge back.
    driver.resize(area.window(), 800, 400);
    // At this size the content fits across, so the bar goes and the scroll returns to zero.
    EXPECT_FALSE(grid.horizontal_bar.control);
    EXPECT_EQ(grid.scroll, Point{});
}

TEST_F(Scrolling, TheRulerOfAGridMovesWithTheContent) {
    const WindowId window = open(members::demo, windows::demo).window();
    ScrollGrid grid;
    LSGridCreate(grid, window, GridFlags::TopRuler, {0, 0, 200, 100}, {0, 0, 900, 50}, {}, {}, LSGridDrawStandard, 1);
    LSGridScrollTo(grid, GridAxes::None, 300, keep_scroll);
    LSGridDraw(grid);
    // The ruler shows the labels that the scroll by 300 brought into view; keep_scroll left the
    // other axis alone.
    EXPECT_EQ(driver.texts(window, {{0, 0, 200, grid_ruler_size}}), (Lines{"31", "41"}));
}

TEST_F(Scrolling, AGridTellsASingleClickFromADoubleOne) {
    const WindowId window = open(members::demo, windows::demo).window();
    ScrollGrid grid;
    LSGridCreate(grid, window, GridFlags::Clicks | GridFlags::DoubleClicks, {0, 0, 100, 100}, {0, 0, 100, 100}, {}, {},
                 {}, 1);
    const ShellEvent idle{.where = {5, 5}};

    EXPECT_EQ(LSGridClick(grid, idle.where, {}), GridClick::Inside);
    EXPECT_EQ(LSGridClick(grid, idle.where, {}), GridClick::Inside | GridClick::Double);
    // The double click used up the first two clicks, so the third starts a new one and is not
    // paired with the second.
    EXPECT_EQ(LSGridClick(grid, idle.where, {}), GridClick::Inside);
    // The desktop's own double-click time.
    const std::chrono::milliseconds limit(platform::double_click_milliseconds());
    // Time stops 30 milliseconds short of the limit, then goes 30 past it: for a limit of 500, at
    // 470 and 530. Only after the limit is it certain that no second click follows.
    driver.advance(limit - std::chrono::milliseconds(30));
    EXPECT_EQ(LSGridIdle(grid, idle), GridClick::Inside);
    driver.advance(std::chrono::milliseconds(60));
    EXPECT_EQ(LSGridIdle(grid, idle), GridClick::Inside | GridClick::Single);
    // The single click is told once; a later idle call has nothing left to report.
    EXPECT_EQ(LSGridIdle(grid, idle), GridClick::Outside);
}

} // namespace
