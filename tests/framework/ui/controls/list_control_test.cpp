/*
 * Runs a list control whose rows come from a procedure or a buffer, and works it with mouse, wheel
 * and keys. open() makes the list and draws it; from then on handle() passes window events to it,
 * and the list calls back answer() for texts. What was asked for and what clicks returned is kept
 * in vectors, while rows() and looks_selected() read the outcome from the window itself. A case
 * that needs more than texts replaces other_call.
 */
#include "framework/ui/controls/list_control.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/shell/event_loop.h"
#include "tests/framework/ui/controls/control_window.h"

namespace {

using testing::ElementsAre;

constexpr ListFlags usual = ListFlags::VerticalBar | ListFlags::Header;

class ListInWindow : public ControlWindow {
protected:
    /// With five rows of 20 pixels in view.
    void open(int rows, ListFlags flags = usual) {
        // A horizontal bar is added to the height, so five rows stay in view with or without it.
        // The 122 pixels otherwise hold 100 for the rows and 22 for the header and edges.
        const int bar = has(flags, ListFlags::HorizontalBar) ? control_metrics::scroll_bar_thickness : 0;
        list = LSNew(
            window, {10, 10, 310, 132 + bar}, 20, 0, 0, rows, 0, flags, [this](ListCall& call) { return answer(call); },
            system_font, 1);
        // The list pointer is set only once LSNew has returned, and handle() ignores events until
        // then; invalidating afterwards makes sure that an update reaches the finished list.
        LSInvalidate(*list);
        driver.settle();
    }

    // Row 0 is the header, so the first real row is 1. Only requests for rows are recorded in
    // asked; selectors that want no text go to other_call.
    ListAnswer answer(ListCall& call) {
        switch (call.selector) {
            case ListSelector::Row: asked.push_back(call.row); break;
            case ListSelector::Header: break;
            default: return other_call(call);
        }
        call.text = call.row == 0 ? "Cliente" : "riga " + std::to_string(call.row);
        return ListAnswer::DrawText;
    }

    void handle(WindowEvent event, Arg, Arg second) override {
        // The window exists before open() is called, so an event can come when there is no list to
        // hand it to.
        if (!list)
            return;
        switch (event) {
            case WindowEvent::Update: LSRedraw(*list); break;
            case WindowEvent::MouseDown: clicks.push_back(LSClick(*list, current_event().where)); break;
            case WindowEvent::Key: LSKey(*list, second.integer()); break;
            case WindowEvent::EditKey: LSKey(*list, key_edit_key(second.integer())); break;
            case WindowEvent::Wheel: LSWheel(*list, second.integer()); break;
            case WindowEvent::Command: LSScrollMessage(*list, second.get<ControlEvent>()); break;
            default: break;
        }
    }

    std::vector<std::string> rows() const { return driver.texts(window, list->rows_rect); }
    Point on_row(int row) const { return list_row_rect(*list, row).center(); }
    bool looks_selected(int row) const {
        return driver.pixel(window, on_row(row)) == system_color(SystemColor::Selection);
    }

    std::unique_ptr<ListControl> list;
    std::function<ListAnswer(ListCall&)> other_call = [](ListCall&) { return ListAnswer::Done; };
    std::vector<int> asked;
    std::vector<ListClick> clicks;
};

TEST_F(ListInWindow, TheThumbReachesTheLastOfManyRowsAndOnlyThoseInViewAreAskedFor) {
    open(200'000);
    EXPECT_THAT(driver.texts(window), ElementsAre("Cliente", "riga 1", "riga 2", "riga 3", "riga 4", "riga 5"));

    asked.clear();
    // The drag ends far below the bar, which must bring the very last row into view however many
    // rows a pixel stands for. At most ten requests, two views' worth, may be made on the way.
    driver.drag(window, list->vertical_bar->layout().part_rect(ScrollPart::Thumb).center(), {300, 290});
    EXPECT_EQ(rows().back(), "riga 200000");
    EXPECT_LE(asked.size(), 10u);
    EXPECT_EQ(LSWheel(*list, 0), 1);

    // The first press of the double click selects the row and the second reports DoubleClick, so
    // two entries are recorded.
    driver.double_click(window, on_row(200'000));
    EXPECT_THAT(clicks, ElementsAre(ListClick::Selected, ListClick::DoubleClick));
    EXPECT_EQ(LSGetSelection(*list), 200'000);

    driver.wheel(window, on_row(200'000), -1);
    driver.click(window, list->vertical_bar->layout().part_rect(ScrollPart::PageBack).center());
    // The view had begun at row 199996 with the last five rows showing; wheel and page click
    // together take it back by eleven.
    EXPECT_EQ(rows().front(), "riga 199985");
}

TEST_F(ListInWindow, KeysMoveTheSelectionAndKeepItInView) {
    open(20);
    // The view scrolls no further than the selection needs: PageDown goes from row 1 to 6, so rows
    // 2 to 6 show, and PageUp from 20 to 15 makes 15 the top row. Down without a selection takes
    // row 1, and Shift+Down changes nothing.
    const struct {
        const char* key;
        int selected;
        const char* top;
    } steps[] = {{"Down", 1, "riga 1"},     {"Up", 1, "riga 1"},     {"Shift+Down", 1, "riga 1"},
                 {"PageDown", 6, "riga 2"}, {"End", 20, "riga 16"},  {"Down", 20, "riga 16"},
                 {"PageUp", 15, "riga 15"}, {"Down", 16, "riga 15"}, {"Home", 1, "riga 1"}};
    for (const auto& step : steps) {
        driver.key(step.key);
        EXPECT_EQ(LSGetSelection(*list), step.selected) << step.key;
        EXPECT_EQ(rows().front(), step.top) << step.key;
        EXPECT_TRUE(looks_selected(step.selected));
        EXPECT_EQ(list->vertical_bar->position(), list->first_row);
    }
    driver.key("Down");
    EXPECT_FALSE(looks_selected(1));
    set_list_focus(*list, true);
    keep_screenshot("list");
    // The row selected by the last Down is 2, and it loses the selection colour once the list is
    // inactive.
    LSActivate(*list, false);
    EXPECT_FALSE(looks_selected(2));
}

TEST_F(ListInWindow, AClickBelowTheRowsOrWithShiftDeselects) {
    open(3);
    driver.click(window, on_row(2));
    // There are three rows but room for five, so this click lands inside the list where no row is.
    driver.click(window, on_row(4));
    // Shift stays held for both clicks that follow: the first selects row 3, the second takes the
    // selection away again.
    driver.hold(ModifierKeys::Shift);
    driver.click(window, on_row(3));
    driver.click(window, on_row(3));
    using enum ListClick;
    EXPECT_THAT(clicks, ElementsAre(Selected, NothingSelected, Selected, NothingSelected));
}

TEST_F(ListInWindow, FewerRowsPullTheViewBackAndDropTheSelection) {
    open(25);
    EXPECT_TRUE(list->vertical_bar->is_enabled());
    // Row 25 lies beyond the new count of three, so the selection drops to 0, which means none.
    // Three rows fit in the view, so it starts at row 1 again and the bar has nothing to scroll.
    LSSelectRow(*list, 25);
    LSSetRowCount(*list, 3);
    driver.settle();
    EXPECT_EQ(LSGetSelection(*list), 0);
    EXPECT_THAT(rows(), ElementsAre("riga 1", "riga 2", "riga 3"));
    EXPECT_FALSE(list->vertical_bar->is_enabled());
}

TEST_F(ListInWindow, RowsOfABufferAreReadWhereTheyAreNow) {
    open(0);
    GrowBuffer buffer(0, 1);
    // Ten bytes make two records of five, each led by a length. The second length is octal 77, or
    // 63, far more than the four bytes left in its record, and the text ends with the record.
    ASSERT_OK(BFAppend(buffer, std::string_view("\4Alfa\77Beta")));
    EXPECT_EQ(LSSetRowBuffer(*list, &buffer, 5, {}, RowBufferFlags::CountedTexts), 2);
    EXPECT_EQ(LSGetRowText(*list, 2), "Beta");

    // Growth of this size can move the buffer's contents, so rows must be looked up through the
    // buffer each time. The row count stays at two, as it isn't recounted here.
    ASSERT_OK(BFAppend(buffer, nullptr, 500'001));
    driver.settle();
    EXPECT_THAT(rows(), ElementsAre("Alfa", "Beta"));
    // Seven bytes hold one whole record and part of another; the second row is then left undrawn
    // though row_count still says two. The failing recount leaves that number alone.
    ASSERT_OK(BFSetLength(buffer, 7));
    LSRedraw(*list);
    EXPECT_THAT(rows(), ElementsAre("Alfa"));
    EXPECT_EQ(LSRecount(*list), ER_RANGE);
    EXPECT_EQ(list->row_count, 2);
    EXPECT_EQ(LSSetRowBuffer(*list, &buffer, 7, {}, RowBufferFlags{1}), ER_PARAM);
}

TEST_F(ListInWindow, AHeaderClickAllowsForTheScrollingAndMayDisposeOfTheList) {
    open(9, usual | ListFlags::HorizontalBar);
    LSSetContentWidth(*list, 1000);
    driver.drag(window, list->horizontal_bar->layout().part_rect(ScrollPart::Thumb).center(), {400, 140});
    // The furthest scroll position is the content width less the part in view.
    EXPECT_EQ(LSScrollPositions(*list).horizontal, 1000 - list->rows_rect.width());

    int from_right_edge = 0;
    other_call = [&](ListCall& call) {
        if (call.selector == ListSelector::HeaderClick) {
            // Both values are in the same coordinates, so the distance comes out as 7 even though
            // the list is scrolled to its right end.
            from_right_edge = call.rect.right - call.where.x;
            // The list goes away while LSClick is still waiting for this answer. It must not touch
            // the list afterwards, not even to carry out the redraw that the answer asks for.
            LSDispose(list);
        }
        return ListAnswer::RedrawList;
    };
    driver.click(window, {list->header_rect.right - 7, 20});
    EXPECT_EQ(from_right_edge, 7);
}

TEST_F(ListInWindow, AProcedureThatInvertsTheSelectionLeavesNoTrace) {
    // Inverting twice restores the pixels, so highlight and unhighlight have to come in strict
    // pairs. The rectangle is moved up by one pixel and so reaches into the row above, which a
    // redraw or scroll must allow for.
    other_call = [](ListCall& call) {
        if (call.selector == ListSelector::Highlight || call.selector == ListSelector::Unhighlight)
            GXInvertRect(call.rect.moved({0, -1}));
        return ListAnswer::Done;
    };
    open(20, usual | ListFlags::OwnHighlight);
    const auto picture = [&] { return find_port(window)->surface().snapshot().to_png(); };
    const ByteVector before = picture();
    LSSelectRow(*list, 3);
    LSRedraw(*list);
    EXPECT_EQ(driver.pixel(window, on_row(3)), black_color);
    // Row 20 forces a scroll to the end and row 1 one back to the top; 0 removes the selection,
    // after which the window must match the first picture byte for byte.
    for (const int row : {2, 20, 1, 0})
        LSSelectRow(*list, row);
    EXPECT_TRUE(picture() == before);
}

} // namespace
