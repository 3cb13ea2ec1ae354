/*
 * Works the other dialog items, such as buttons, pop-ups, texts and hot areas, as a user would and
 * as a program does through Item. Each test opens a window from the demo resources and compares
 * three things: the data record, what the items show, and the choices that the dialog procedure
 * was told of. Much of it concerns what must not happen, as when an item is disabled or hidden, an
 * entry doesn't exist or a text is too long.
 */
#include "framework/ui/dialogs/pop_up_item.h"
#include "tests/framework/ui/dialogs/dialog_fixture.h"

namespace {

using Items = DialogFixture;

TEST_F(Items, ChoicesReachTheRecordAndTheProcedure) {
    DialogDriver demo = open(members::demo, windows::demo);
    const DemoData& data = demo.dialog().data<DemoData>();
    static_assert(offsetof(DemoData, sort) == 8);

    demo.press("Solo movimentate");
    demo.choose("Ordina per", "Nome");
    EXPECT_EQ(data.qual, 2u);
    EXPECT_EQ(data.sort, 2);
    EXPECT_EQ(WMGetModified(demo.dialog()), Modified::Buttons | Modified::PopUp);
    EXPECT_TRUE(SHMemberTestFlags(members::demo, MemberFlags::Modified));

    // Choosing the entry that is already set is no choice: the expected lines hold "SORT 0 2"
    // once. The two presses of the next button are both told, since it goes on and then off.
    demo.choose("SORT", "Nome");
    demo.press("Stampa l'esito");
    demo.press("Stampa l'esito");
    driver.key("Return");
    driver.key("Escape");
    EXPECT_EQ(take_choices(), (Lines{"QUAL 2 2", "SORT 0 2", "STAM 1 1", "STAM 0 1", "buts 0 2", "buts 0 1"}));
}

TEST_F(Items, ShowWhatTheProcedurePutInTheRecordAtLayout) {
    react = [](const DialogEvent& event) {
        // WLayout comes before WCreate and WSet, so what is put in the record here is what the
        // items show when they first appear.
        if (event.operation == WLayout) {
            auto& data = event.dialog.data<DemoData>();
            data.qual = 2;
            // There is no ninth entry, and the pop-up shows an empty text for it.
            data.sort = 9;
            data.help = "Pronto";
            Item(event.dialog, "STAM"_cc).disable();
        }
        return ok;
    };
    DialogDriver demo = open(members::demo, windows::demo);
    EXPECT_EQ(heard, (std::vector{WLayout, WCreate, WSet}));
    EXPECT_EQ(demo.text("QUAL"), "Solo movimentate");
    EXPECT_EQ(demo.text("SORT"), "");
    EXPECT_EQ(driver.texts(demo.window(), demo.item("HELP").rect), Lines{"Pronto"});
    EXPECT_FALSE(demo.is_enabled("STAM"));

    // Changing the record doesn't reach the screen by itself; load() fetches the new value into
    // the item.
    demo.dialog().data<DemoData>().sort = 1;
    Item(demo.dialog(), "SORT"_cc).load();
    EXPECT_EQ(driver.texts(demo.window(), demo.item("SORT").rect), (Lines{"Ordina per", "Codice"}));
}

TEST_F(Items, AButtonReleasedElsewhereOrDisabledIsNotChosen) {
    DialogDriver demo = open(members::demo, windows::demo);
    const Point accept = demo.item("buts").kind->read().parts[1].rect.center();
    // The press is on the second button but the release is not, so nothing is chosen.
    driver.drag(demo.window(), accept, {5, 5});

    Item(demo.dialog(), "buts"_cc).enable_button(2, false);
    driver.click(demo.window(), accept);
    driver.key("Return");
    EXPECT_EQ(take_choices(), Lines{});
    // With its button disabled, Return isn't turned into a choice and reaches the dialog procedure
    // as a plain key.
    EXPECT_EQ(heard.back(), WKey);
}

TEST_F(Items, AllWorkFromTheKeyboard) {
    DialogDriver options = open(members::demo, windows::opts);
    // Bits 0 and 2 leave entries 1 and 3, so the second Down further on jumps from 1 to 3.
    Item(options.dialog(), "KIND"_cc).enable_only(0b101);
    Item(options.dialog(), "FLAG"_cc).disable();
    driver.key("Space");
    driver.key("Down");
    EXPECT_EQ(take_choices(), Lines{});

    // Tab goes to MODE, where Space takes button 1 and Right button 2. The next Tab goes to KIND,
    // where Down steps through the entries without opening the list and Space opens it.
    for (const char* key : {"Tab", "Space", "Right", "Tab", "Down", "Down", "Space"})
        driver.key(key);
    driver.choose_popup("Alfa");
    EXPECT_EQ(take_choices(), (Lines{"MODE 1 1", "MODE 2 2", "KIND 0 1", "KIND 0 3", "KIND 0 1"}));

    driver.key("Shift+Tab");
    EXPECT_EQ(options.focus(), "MODE");
    // Two Tabs lead past KIND to the first button; Left wraps round to the third, and Space
    // presses it, hence the close request of 3.
    for (const char* key : {"Tab", "Tab", "Left", "Space"})
        driver.key(key);
    EXPECT_EQ(options.dialog().close_request, 3);
}

TEST_F(Items, TabStopsAtEachEnabledButtonInTurnAndShiftTabComesBack) {
    DialogDriver options = open(members::demo, windows::opts);
    Item(options.dialog(), "FLAG"_cc).disable();
    Item(options.dialog(), "buts"_cc).enable_only(0b101);
    driver.key("Tab");
    EXPECT_EQ(options.focus(), "MODE");
    std::vector<std::string> stops;
    for (int step = 0; step < 4; ++step) {
        driver.key("Tab");
        stops.push_back(options.focus() + " " + options.focused_button());
    }
    // KIND has no buttons of its own, so its line ends with the space. "Secondo" is disabled and
    // passed over, and the last Tab wraps round to MODE.
    EXPECT_EQ(stops, (std::vector<std::string>{"KIND ", "buts Primo", "buts Terzo", "MODE Uno"}));
    driver.key("Shift+Tab");
    EXPECT_EQ(options.focused_button(), "Terzo");
    driver.key("Shift+Tab");
    EXPECT_EQ(options.focused_button(), "Primo");
}

TEST_F(Items, TheCloseActionGivesMinusOneForTheSecondButton) {
    for (const auto& [key, request] : {std::pair{"Ctrl+P", 1}, {"Escape", -1}}) {
        const DialogDriver options = open(members::demo, windows::same);
        driver.key(key);
        // The window has closed by now, but the request can still be read from the dialog object.
        EXPECT_EQ(options.dialog().close_request, request);
        EXPECT_TRUE(driver.windows().empty());
    }
}

TEST_F(Items, ControlListsShowHideAndDisable) {
    DialogDriver demo = open(members::demo, windows::demo);
    const Rect page = demo.item("PAG1").rect;
    // List 0 and a list number that doesn't exist both leave the items as they are.
    WMApplyControlList(demo.dialog(), windows::demo, 0);
    WMApplyControlList(demo.dialog(), 12345, 1);
    EXPECT_TRUE(demo.is_visible("PAG1"));

    WMApplyControlList(demo.dialog(), windows::demo, 3);
    driver.settle();
    EXPECT_EQ(driver.texts(demo.window(), page), Lines{"Seconda pagina"});
    EXPECT_FALSE(demo.is_enabled("SORT"));
    EXPECT_FALSE(demo.is_enabled("Accetta"));
    EXPECT_TRUE(demo.is_enabled("Annulla"));

    const Item sort(demo.dialog(), "SORT"_cc);
    // The control list has disabled SORT, so hide() has no effect on it. set() still works, and a
    // click opens no pop-up.
    sort.hide();
    sort.set(2);
    driver.click(demo.window(), demo.item("SORT").body().center());
    EXPECT_TRUE(demo.is_visible("SORT"));
    EXPECT_EQ(demo.text("SORT"), "Nome");
    EXPECT_TRUE(driver.popup_entries().empty());
}

TEST_F(Items, ADisabledItemIgnoresHidingShowingAndGetting) {
    DialogDriver demo = open(members::demo, windows::demo);
    DemoData& data = demo.dialog().data<DemoData>();
    const Item print(demo.dialog(), "STAM"_cc);
    print.set(1);
    print.disable();
    print.hide();
    EXPECT_TRUE(demo.is_visible("STAM"));
    // The record now differs from the item, which is set to 1. Because the item is disabled,
    // WMGetSelection passes it over and the 0 stays; once enabled, it writes its 1.
    data.stam = 0;
    WMGetSelection(demo.dialog());
    EXPECT_EQ(data.stam, 0u);

    print.enable();
    WMGetSelection(demo.dialog());
    EXPECT_EQ(data.stam, 1u);
    print.hide();
    // Disabled while hidden, the item ignores show() as well and stays out of sight.
    print.disable();
    print.show();
    EXPECT_FALSE(demo.is_visible("STAM"));
}

TEST_F(Items, NothingIsWrittenOrFoundOutOfBounds) {
    DialogDriver demo = open(members::demo, windows::demo);
    DialogObject& dialog = demo.dialog();
    const Item help(dialog, "HELP"_cc);
    help.set("abc");
    // With WSync the text is added after "abc", and the whole is cut at the seven characters the
    // item can hold. The -1 that follows is no text and changes nothing.
    help.send(WSet | WSync, {}, "defghijk");
    help.set(-1);
    EXPECT_EQ(demo.text("HELP"), "abcdefg");
    help.set({});
    EXPECT_EQ(demo.text("HELP"), "");

    WMPutItemData(dialog, "HELP"_cc, 6, bytes_of("past the end"));
    // Neither a text running past the item's data nor an offset before its start may spill into
    // neighbouring fields, which is why qual must still be 0.
    WMPutItemData(dialog, "QUAL"_cc, -1, bytes_of("before"));
    EXPECT_EQ(dialog.data<DemoData>().qual, 0u);
    EXPECT_EQ(WMFindItem(dialog, 999), 0);
    // An unknown item or a dialog that isn't open gives an empty result, so callers needn't look
    // first.
    EXPECT_EQ(WMItemOp(dialog, 999, WHide), ItemResult{});
    EXPECT_EQ(WMItemOp(dialog, "NONE"_cc, WSet, {}, 1), ItemResult{});
    EXPECT_EQ(WMItemOp(SHMemberDialog(members::last), "HELP"_cc, WHide), ItemResult{});
}

TEST_F(Items, NothingIsDrawnWhileDrawingIsSuspended) {
    DialogDriver demo = open(members::demo, windows::demo);
    const Rect help = demo.item("HELP").rect;
    {
        // Drawing is held back for as long as this object lives. The new text is kept meanwhile
        // and appears with the first update after the block.
        const DrawingSuspension suspension(demo.dialog());
        Item(demo.dialog(), "HELP"_cc).set("Dopo");
        EXPECT_EQ(driver.texts(demo.window(), help), Lines{});
    }
    driver.settle();
    EXPECT_EQ(driver.texts(demo.window(), help), Lines{"Dopo"});
}

TEST_F(Items, PopUpsToggleMarksAndTakeNewEntries) {
    DialogDriver options = open(members::demo, windows::opts);
    Item(options.dialog(), "FLAG"_cc).enable_only(0b11);
    // Choosing an entry here flips its mark: "Nome" sets bit 1, while "Codice" sets bit 0 and
    // clears it again, leaving 0b10. Marks are no single choice, so the item shows no text.
    for (const char* entry : {"Nome", "Codice", "Codice"})
        options.choose("FLAG", entry);
    EXPECT_EQ(options.dialog().data<OptsData>().flag.checked_entries, 0b10u);
    EXPECT_EQ(options.text("FLAG"), "");

    const std::string long_entry = "Una voce molto, ma molto lunga, che allarga tutta la finestra";
    WMSetPopUpEntries(options.dialog(), "KIND"_cc, Lines{"Breve", long_entry});
    // The entry is wider than the item was made for and must still show in full.
    options.choose("KIND", long_entry);
    EXPECT_EQ(driver.texts(options.window(), options.item("KIND").body()), Lines{long_entry});
}

TEST_F(Items, HotAreasAndUserItemsHearTheirClicks) {
    int user_clicks = 0;
    SHSetWindowFilterProc([&](DialogObject&, DialogItem& item, const Operation& operation) {
        // The event is read from the operation only after the code has proved to be WClick, as
        // other operations carry something else there. The empty result lets the operation go on
        // as usual.
        user_clicks += operation.code == WClick && item.rect.contains(operation.b.get<const ShellEvent>().where);
        return ItemResult{};
    });
    DialogDriver options = open(members::demo, windows::opts);
    DialogObject& dialog = options.dialog();
    const Point view = options.item("VIEW").rect.center();
    driver.click(options.window(), view);
    driver.click(options.window(), options.item("SPOT").rect.top_left() + Point{50, 5});
    driver.key("Ctrl+K");
    // Shift counts only beside a character that is not a letter.
    driver.key("Ctrl+Shift+K");
    driver.key("Shift+Return");
    driver.key("Return");
    EXPECT_EQ(user_clicks, 1);
    // Ctrl+K picks the first area with or without Shift. The click on SPOT comes out as a choice
    // and not as a WClick, so the filter has counted just the one on VIEW.
    EXPECT_EQ(take_choices(), (Lines{"SPOT 0 2", "SPOT 0 1", "SPOT 0 1", "SPOT 0 2"}));

    EXPECT_EQ(WMTrackHitItem(dialog, view), HitChange::Changed | HitChange::Entered | HitChange::Inside);
    EXPECT_EQ(dialog.hit_item, WMFindItem(dialog, "VIEW"_cc));
    // The same point a second time reports no change; Changed comes only on entering or leaving an
    // item.
    EXPECT_EQ(WMTrackHitItem(dialog, view), HitChange::Inside);
    EXPECT_EQ(WMTrackHitItem(dialog, {1, 1}), HitChange::Changed | HitChange::Left | HitChange::Outside);
    // The filter holds a reference to the local counter and has to be removed before that goes out
    // of scope.
    SHSetWindowFilterProc({});
}

} // namespace
