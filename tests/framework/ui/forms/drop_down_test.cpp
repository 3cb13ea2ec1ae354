/*
 * Works the drop-down list of a form field by keyboard, by typed text and by mouse. A choice is
 * checked twice, as the position kept in the form's record and as the text the field shows. The
 * list is a window of its own that leaves the form's window active, so keys go on reaching the
 * form while it is open.
 */
#include "framework/ui/forms/drop_down.h"
#include "tests/framework/ui/forms/form_fixture.h"

namespace {

class DropDown : public FormFixture {
protected:
    /// Opens the list of MAGA, chooses the entry after the one shown and moves on.
    void choose_next(FormDriver& form) {
        driver.call([&] { (void)FMGotoField(form.view(), false, "MAGA"_cc); });
        EXPECT_EQ(form.current(), "MAGA");
        driver.key("Down");
        EXPECT_TRUE(form.view().drop_down_is_open());
        // Both places are noted while the list is open, for the tests to compare once it has
        // closed.
        list = form.view().drop_down_rect().value_or(Rect{});
        field = form.reach("Magazzino");
        EXPECT_EQ(driver.active_window(), form.window().window()) << "the list leaves the form's window active";
        // The first Down only opened the list; this one moves to the next entry, and Return takes
        // it and goes on to the next field.
        driver.key("Down");
        driver.key("Return");
        EXPECT_FALSE(form.view().drop_down_is_open());
        EXPECT_EQ(form.current(), "BLOC");
    }

    Rect list;
    Point field;

    // Positions count from 1: "Sede" is 1 and "Deposito nord" is 2.
    std::int16_t store(FormDriver& form) { return record_of<DemoPageForm>(form).maga.get(); }
};

TEST_F(DropDown, TheDownArrowOpensTheListAndReturnChooses) {
    FormDriver form = open(windows::page);
    choose_next(form);
    EXPECT_EQ(store(form), 1);
    EXPECT_EQ(form.text("Magazzino"), "Sede");
    EXPECT_GT(list.top, field.y) << "the list opens under the field";

    driver.call([&] { (void)FMGotoField(form.view(), false, "MAGA"_cc); });
    driver.key("Down");
    driver.key("Down");
    driver.key("Escape");
    EXPECT_FALSE(form.view().drop_down_is_open());
    EXPECT_TRUE(pressed.empty()) << "Escape closes the list, and presses no button";
    driver.key("Tab");
    // Escape dropped the move made in the list, so leaving the field stores the old position
    // again.
    EXPECT_EQ(store(form), 1);

    const Stored<std::int16_t> outside(7);
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "MAGA"_cc, outside); });
    EXPECT_EQ(form.text("Magazzino"), "") << "a position outside the list shows blank";
}

TEST_F(DropDown, ATypedBeginningTakesTheFirstEntryThatHasIt) {
    FormDriver form = open(windows::page);
    form.enter("Magazzino", "dep");
    driver.key("Tab");
    // Capitals do not matter, and of the two entries beginning with "Deposito" the first is taken.
    EXPECT_EQ(store(form), 2);
    EXPECT_EQ(form.text("Magazzino"), "Deposito nord");
    // Empties the reports so that the refusal below is the only one found.
    application.take_reports();

    form.enter("Magazzino", "deposito s");
    driver.key("Down");
    driver.key("Return");
    // Return is pressed without moving, so the entry chosen is the one the list opened on.
    EXPECT_EQ(store(form), 3) << "the list opens on the entry typed";

    form.enter("Magazzino", "x");
    driver.key("Tab");
    EXPECT_EQ(form.current(), "MAGA");
    EXPECT_EQ(application.take_reports(), std::vector<std::int32_t>{entry_not_in_list})
        << "a text that begins no entry is refused with the message that says so";
    // The refused text leaves the stored position unchanged.
    EXPECT_EQ(store(form), 3);
}

TEST_F(DropDown, InAModalWindowNearTheBottomOfTheDesk) {
    FormDriver form = open(windows::low);
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const Rect client = WMGetClientRectInParent(form.window().window());
    // Leaves 4 pixels below the window: a desk ending at 700 and a client 300 high put its top at
    // 396. The list then has no room under the field.
    WMMoveWindow(form.window().window(), client.left, desk.bottom - client.height() - 4, client.width(),
                 client.height());
    driver.settle();
    choose_next(form);
    EXPECT_EQ(store(form), 1);
    EXPECT_LT(list.bottom, field.y) << "the list opens above the field";
    EXPECT_GE(list.height(), 50);
    EXPECT_EQ(driver.take_beeps(), 0);
}

} // namespace

namespace {

TEST_F(DropDown, TheButtonOpensAndClosesTheListAndAClickChooses) {
    FormDriver form = open(windows::page);
    const Point middle = form.reach("Magazzino");
    // FMFieldIndex counts from 1 and the readings from 0, hence the subtraction. The rectangle is
    // then turned from the item's coordinates into the window's.
    const Rect field = WMItemRectToWindow(form.dialog(), form.item().number,
                                          form.view().read()[FMFieldIndex(form.view(), "MAGA"_cc) - 1].rect);
    const Point button{field.right - 6, middle.y};
    driver.click(form.window().window(), button);
    ASSERT_TRUE(form.view().drop_down_is_open());
    driver.click(form.window().window(), button);
    EXPECT_FALSE(form.view().drop_down_is_open()) << "the click that closed it does not open it again";

    driver.click(form.window().window(), button);
    ASSERT_TRUE(form.view().drop_down_is_open());
    // The list is the front window while it is open. This local hides the fixture's `list`, which
    // is a rectangle.
    const WindowId list = driver.windows().front();
    driver.click(list, {10, 30});
    // A single click takes the entry but leaves the list open; the double click below also closes
    // it and goes on to the next field.
    EXPECT_TRUE(form.view().drop_down_is_open());
    EXPECT_EQ(form.text("Magazzino"), "Deposito nord");
    driver.double_click(list, {10, 30});
    EXPECT_FALSE(form.view().drop_down_is_open());
    EXPECT_EQ(form.text("Magazzino"), "Deposito nord");
    EXPECT_EQ(form.current(), "BLOC");
}

} // namespace
