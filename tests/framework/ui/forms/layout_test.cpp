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
    EXPECT_EQ(slots[0].rect.left, slots[4].rect.left);
    EXPECT_EQ(slots[1].rect.left, slots[5].rect.left);
    EXPECT_EQ(slots[0].rect.left, slots[30].rect.left);
    if (const char* folder = std::getenv("MOXAL_FORM_PICTURES")) {
        driver.screenshot(std::string(folder) + "/long.png", form.window().window());
        driver.call([] {});
    }
}

TEST_F(Layout, EveryWindowAndFormPassesTheLayoutCheck) { EXPECT_EQ(survey_all_windows(driver), Lines{}); }

TEST_F(Layout, InASmallWindowTabBringsEachFieldIntoView) {
    FormDriver form = open(windows::smal);
    const Rect client = WMGetClientRect(form.window().window());
    for (int step = 0; step < 59; ++step) {
        const std::string code = form.current();
        const Rect field = WMItemRectToWindow(form.dialog(), form.item().number,
                                              form.view().read()[form.view().current_field() - 1].rect);
        EXPECT_TRUE(client.contains(field)) << code;
        driver.key("Tab");
    }
    EXPECT_EQ(form.current(), "B30");
}

TEST_F(Layout, PicturesOfTheForms) {
    const char* folder = std::getenv("MOXAL_FORM_PICTURES");
    if (!folder)
        GTEST_SKIP() << "MOXAL_FORM_PICTURES names the folder for them";
    for (const int window : {windows::page, windows::rows, windows::smal}) {
        FormDriver form = open(window);
        driver.type("abc");
        driver.screenshot(std::string(folder) + "/" + std::to_string(window) + ".png", form.window().window());
        driver.close(form.window().window());
    }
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
