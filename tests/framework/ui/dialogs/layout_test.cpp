/*
 * Opens dialogs from resources through the fixture and checks where their items end up. Faults
 * come back as lines of text, so a tidy window is one whose list of faults is empty. Exact
 * coordinates are compared only where a rule fixes them, such as shared edges, equal margins or
 * equal gaps. Presses after a layout check show that the items still answer where they now stand.
 */
#include "tests/driver/window_survey.h"
#include "tests/framework/ui/dialogs/dialog_fixture.h"
#include "tests/framework/ui/dialogs/resources/gallery.h"

namespace {

using Layout = DialogFixture;

TEST_F(Layout, TheGalleryIsTidyAndFollowsAResize) {
    DialogDriver gallery = open(members::gall, windows::gall);
    EXPECT_EQ(layout_faults(gallery.dialog()), Lines{});
    EXPECT_EQ(gallery.item("SORT").body().left, gallery.item("CODE").body().left);
    EXPECT_EQ(gallery.item("SORT").body().right, gallery.item("ZONE").body().right);

    const Rect client = WMGetClientRect(gallery.window());
    const Rect list = gallery.item("LIST").rect;
    const Rect buttons = gallery.item("buts").rect;
    // The buttons keep the same margin at the right and at the bottom, since the client rectangle
    // starts at 0, 0.
    EXPECT_EQ(client.right - buttons.right, client.bottom - buttons.bottom);

    const Point growth{120, 40};
    driver.resize(gallery.window(), client.right + growth.x, client.bottom + growth.y);
    // The list stretches, so only its far corner moves by 120, 40; the buttons keep their size and
    // move as a whole.
    EXPECT_EQ(gallery.item("LIST").rect.bottom_right(), list.bottom_right() + growth);
    EXPECT_EQ(gallery.item("buts").rect, buttons.moved(growth));
    EXPECT_EQ(layout_faults(gallery.dialog()), Lines{});

    driver.resize(gallery.window(), 200, 100);
    EXPECT_EQ(layout_faults(gallery.dialog()), Lines{});
    gallery.press("Stampa");
    EXPECT_EQ(take_choices(), Lines{"buts 0 2"});
}

TEST_F(Layout, AMovedItemKeepsTheEdgesThatAreNotGiven) {
    DialogDriver options = open(members::demo, windows::opts);
    const Rect before = options.item("VIEW").rect;
    // The corners are left, top, right, bottom: only left and right are given here, and
    // keep_coordinate leaves the other two as they were.
    WMItemOp(options.dialog(), "VIEW"_cc, WMoveTo, {}, Rect{100, keep_coordinate, 150, keep_coordinate});
    EXPECT_EQ(options.item("VIEW").rect, (Rect{100, before.top, 150, before.bottom}));
}

TEST_F(Layout, AWindowLargerThanTheDeskScrollsAboveItsButtons) {
    DialogDriver tall = open(members::demo, windows::tall);
    EXPECT_TRUE(WMGetClientRect(tall.window()).contains(tall.item("buts").rect));
    tall.press("In fondo");
    tall.press("Chiudi");
    EXPECT_EQ(take_choices(), (Lines{"LAST 1 1", "buts 0 1"}));
}

TEST_F(Layout, TheOptionsOfANestedCheckBoxStandIndentedBeneathIt) {
    DialogDriver nested = open(members::demo, windows::nest);
    EXPECT_EQ(layout_faults(nested.dialog()), Lines{});
    const Rect body = nested.item("RIFO").body();
    const std::vector<ItemPart> boxes = nested.item("RIFO").kind->read().parts;
    // The indexing below needs all three boxes, so a wrong count ends the test here.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].rect.left, body.left);
    EXPECT_GT(boxes[1].rect.left, boxes[0].rect.left);
    EXPECT_EQ(boxes[2].rect.left, boxes[1].rect.left);
    EXPECT_LE(boxes[1].rect.right, body.right);
    EXPECT_GT(boxes[1].rect.top, boxes[0].rect.top);
    nested.press("Data");
    EXPECT_TRUE(nested.is_checked("Data"));
}

TEST_F(Layout, SpreadButtonsRunFromEdgeToEdgeWithEqualGaps) {
    DialogDriver spread = open(members::demo, windows::sprd);
    const Rect body = spread.item("buts").body();
    const std::vector<ItemPart> buttons = spread.item("buts").kind->read().parts;
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(body.width(), 320);
    EXPECT_EQ(buttons[0].rect.left, body.left);
    EXPECT_EQ(buttons[2].rect.right, body.right);
    const int first_gap = buttons[1].rect.left - buttons[0].rect.right;
    const int second_gap = buttons[2].rect.left - buttons[1].rect.right;
    EXPECT_GT(first_gap, 0);
    // The space left over need not divide evenly: buttons taking 279 of the 320 pixels leave 41,
    // split as 20 and 21.
    EXPECT_LE(std::abs(second_gap - first_gap), 1);
}

TEST_F(Layout, TheCheckFindsWhatOverlapsIsCutOrIsTooLarge) {
    const Lines faults = survey_all_windows(driver);
    const Lines beginnings = {"window 30004: it needs", "window 30005: ONE : its texts are cut",
                              "window 30005: ONE : it overlaps TWO", "window 30005: TWO : its text is cut"};
    // Equal sizes keep the index inside both lists. Only beginnings are compared, so the
    // measurements that follow may change, but the order of the faults may not.
    ASSERT_EQ(faults.size(), beginnings.size()) << testing::PrintToString(faults);
    for (std::size_t i = 0; i < faults.size(); ++i)
        EXPECT_TRUE(faults[i].starts_with(beginnings[i])) << faults[i];
}

} // namespace
