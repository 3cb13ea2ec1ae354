/*
 * Opens the made-up forms in windows of several sizes and checks where their fields stand, whether
 * the caret's field is in view, and which pixels change. Positions come from view().read(), which
 * gives a rectangle for each slot, while drawing is judged by comparing pixel samples taken before
 * and after a step. Two coordinate systems meet here: slot rectangles and body() belong to the
 * form's item, while client areas and pixels belong to the window, so WMItemRectToWindow must come
 * between them. Pictures are written just when MOXAL_FORM_PICTURES names a folder.
 */
#include "framework/ui/windows/update.h"
#include "tests/driver/window_survey.h"
#include "tests/framework/ui/forms/form_fixture.h"

namespace {

class Layout : public FormFixture {};

TEST_F(Layout, ALongFormIsLaidOutInColumnsWithoutFaults) {
    FormDriver form = open(windows::long_);
    EXPECT_EQ(form.item().kind->layout_faults(), Lines{});
    EXPECT_EQ(form.view().read().size(), 60u);
    // Labels stand in columns: the fields of one column begin at one place.
    const std::vector<SlotReading> slots = form.view().read();
    // Slots 0 and 4 share a left edge, as do 1 and 5. Slot 30 is compared as well because 30 is no
    // multiple of 4: a field far down the form must still line up with the first.
    EXPECT_EQ(slots[0].rect.left, slots[4].rect.left);
    EXPECT_EQ(slots[1].rect.left, slots[5].rect.left);
    EXPECT_EQ(slots[0].rect.left, slots[30].rect.left);
    if (const char* folder = std::getenv("MOXAL_FORM_PICTURES")) {
        driver.screenshot(std::string(folder) + "/long.png", form.window().window());
        driver.call([] {});
    }
}

// The survey returns its faults as lines, so comparing with an empty list prints each fault when
// the test fails.
TEST_F(Layout, EveryWindowAndFormPassesTheLayoutCheck) { EXPECT_EQ(survey_all_windows(driver), Lines{}); }

TEST_F(Layout, InASmallWindowTabBringsEachFieldIntoView) {
    FormDriver form = open(windows::smal);
    const Rect client = WMGetClientRect(form.window().window());
    // Sixty fields have fifty-nine steps between them, so the same count takes the caret from the
    // first field to B30.
    for (int step = 0; step < 59; ++step) {
        const std::string code = form.current();
        // current_field() counts from one and gives 0 when no field is open, while read() is
        // indexed from zero. The subtraction therefore needs an open field.
        const Rect field = WMItemRectToWindow(form.dialog(), form.item().number,
                                              form.view().read()[form.view().current_field() - 1].rect);
        EXPECT_TRUE(client.contains(field)) << code;
        driver.key("Tab");
    }
    EXPECT_EQ(form.current(), "B30");
}

TEST_F(Layout, AFormWithAScrollAreaOfItsOwnScrollsWithTheCaret) {
    FormDriver form = open(windows::scrl);
    const Rect body = form.item().body();
    EXPECT_EQ(body.height(), 220);
    const int first_top = form.view().read()[form.view().current_field() - 1].rect.top;
    for (int step = 0; step < 59; ++step) {
        // Both rectangles are in the item's coordinates, so they are compared without conversion.
        // The slots are read again at each step because scrolling moves them.
        const Rect field = form.view().read()[form.view().current_field() - 1].rect;
        EXPECT_TRUE(body.contains(field)) << form.current();
        driver.key("Tab");
    }
    EXPECT_EQ(form.current(), "B30");
    // The wheel moves the form and not the caret: the open field can still be looked up by its
    // number, but its rectangle now lies outside the body.
    driver.wheel(form.window().window(), form.item().body().center(), -50);
    EXPECT_FALSE(body.contains(form.view().read()[form.view().current_field() - 1].rect)) << "the wheel scrolls";
    form.click("Primo", 1);
    EXPECT_EQ(form.current(), "A01");
    EXPECT_EQ(form.item().kind->layout_faults(), Lines{});
    // Back at the first field from the last, the form shows from its top again.
    for (int step = 0; step < 59; ++step)
        driver.key("Tab");
    // The walk stops early at A01 and is bounded in case it never gets there. The assertion after
    // it keeps the top of some other field from being compared with first_top.
    for (int step = 0; step < 59 && form.current() != "A01"; ++step)
        driver.key("Shift+Tab");
    ASSERT_EQ(form.current(), "A01");
    EXPECT_EQ(form.view().read()[form.view().current_field() - 1].rect.top, first_top);
}

TEST_F(Layout, AFieldThatChangesOutOfViewDrawsNothingOutsideTheScrollArea) {
    FormDriver form = open(windows::scrl);
    const WindowId window = form.window().window();
    const Rect body = form.item().body();
    // The first text field below the part of the form that is seen.
    const std::vector<std::string> texts = {"A11", "A12", "A15", "A19", "A21", "A22", "A25", "A29", "B01", "B04"};
    std::optional<SlotReading> hidden;
    // The first match wins, and a field must begin below the area's bottom edge, not on it. Codes
    // are compared by their first three characters, the length of the names in the list.
    for (const SlotReading& slot : form.view().read())
        if (!hidden && slot.rect.top > body.bottom &&
            std::ranges::count(texts, code_to_text(slot.code).substr(0, 3)) > 0)
            hidden = slot;
    ASSERT_TRUE(hidden);
    const Rect place = WMItemRectToWindow(form.dialog(), form.item().number, hidden->rect);
    const Rect client = WMGetClientRect(window);
    const auto under = [&] {
        std::vector<Color> pixels;
        // Rows are cut off at the client area's bottom so that no pixel outside the window is
        // asked for. A field wholly below it would give an empty list, and two empty lists would
        // compare equal; the assertion on before rules that out.
        for (int y = place.top; y < std::min(place.bottom, client.bottom); ++y)
            for (int x = place.left; x < place.right; x += 2)
                pixels.push_back(driver.pixel(window, {x, y}));
        return pixels;
    };
    const std::vector<Color> before = under();
    ASSERT_FALSE(before.empty()) << "the field lies inside the window, below the form's area";
    driver.call([&] {
        // With the window's own port current, anything drawn for the hidden field would land on
        // the pixels that under() samples.
        const PortScope port(window);
        EXPECT_OK(FMSetFieldAndUpdate(form.view(), hidden->code, "8888"));
    });
    EXPECT_EQ(under(), before) << code_to_text(hidden->code) << " stays hidden until the form scrolls to it";
}

TEST_F(Layout, AFormScrolledWhileAnotherWindowDrawsIsDrawnAgainInItsOwn) {
    FormDriver form = open(windows::scrl);
    const WindowId window = form.window().window();
    const Rect area = WMItemRectToWindow(form.dialog(), form.item().number, form.item().body());
    const auto shown = [&] {
        std::vector<Color> pixels;
        for (int y = area.top; y < area.bottom; y += 3)
            for (int x = area.left; x < area.right; x += 3)
                pixels.push_back(driver.pixel(window, {x, y}));
        return pixels;
    };
    const Rect last = form.view().read().back().rect;
    // As a field procedure does from another window's event: the frame's port is the current one.
    driver.call([&] {
        const PortScope port(WindowId::Frame);
        form.view().reveal(last);
    });
    driver.advance(std::chrono::milliseconds(20));
    const std::vector<Color> after_scroll = shown();
    // Invalidating the whole window forces a full paint, which serves as the reference. Had the
    // scroll drawn into the frame's port, or just in part, the first sample would differ from this
    // one.
    driver.call([&] { WMInvalRect(window); });
    driver.advance(std::chrono::milliseconds(20));
    EXPECT_EQ(after_scroll, shown()) << "the scrolled form was drawn whole, as a new paint of its window draws it";
}

TEST_F(Layout, PicturesOfTheForms) {
    const char* folder = std::getenv("MOXAL_FORM_PICTURES");
    if (!folder)
        GTEST_SKIP() << "MOXAL_FORM_PICTURES names the folder for them";
    for (const int window : {windows::page, windows::rows, windows::smal, windows::scrl}) {
        FormDriver form = open(window);
        driver.type("abc");
        driver.screenshot(std::string(folder) + "/" + std::to_string(window) + ".png", form.window().window());
        // open() finds its window through the single entry of the form member, so each window is
        // closed before the next one is opened.
        driver.close(form.window().window());
    }
    FormDriver scrolling = open(windows::scrl);
    for (int step = 0; step < 40; ++step)
        driver.key("Tab");
    driver.screenshot(std::string(folder) + "/scrolled.png", scrolling.window().window());
    driver.close(scrolling.window().window());

    const std::shared_ptr<DialogObject> notes = open_for_survey(driver, forms::notes_page);
    driver.screenshot(std::string(folder) + "/notes.png", notes->window);
    driver.call([&] { WMCloseDialog(*notes); });

    FormDriver form = open(windows::page);
    driver.call([&] { (void)FMGotoField(form.view(), false, "MAGA"_cc); });
    driver.key("Down");
    driver.key("Down");
    driver.screenshot(std::string(folder) + "/drop_down.png");
}

} // namespace
