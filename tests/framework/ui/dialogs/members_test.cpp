/*
 * Follows members through opening, closing, adding, placing and removal, and ends with dialogs
 * that belong to no member. The tests send messages or use the driver, then look at the member's
 * flags, the open windows and the fixture's logs. `react` answers the dialog's events, and a
 * nonzero answer to a close question refuses it. Reactions that refer to locals have to be reset
 * before those locals are used no more.
 */
#include "tests/framework/ui/dialogs/dialog_fixture.h"

namespace {

using Members = DialogFixture;

TEST_F(Members, ASecondOpenOnlyBringsTheWindowForward) {
    const WindowId first = open(members::demo, windows::opts).window();
    open(members::last, windows::same);
    EXPECT_EQ(open(members::demo, windows::demo).window(), first);
    // Titles come front first: the second open of the demo member made no window, but put its old
    // one before the later window.
    EXPECT_EQ(driver.titles(), (Lines{"Opzioni", "Altre opzioni"}));
}

TEST_F(Members, OpenFromARecordOrNotAtAll) {
    driver.call([] { SHMemberSend(members::demo, MemberMessage::Open, OpenFlags::ByNumber, 12345); });
    // An open from a record without a record fails just as one by a number that yields no window,
    // and neither may leave the Open flag set.
    driver.call([] { SHMemberSend(members::demo, MemberMessage::Open, OpenFlags::FromRecord); });
    EXPECT_FALSE(SHMemberTestFlags(members::demo, MemberFlags::Open));

    WindowCreateData record = SHReadWindowCreationData(windows::bare).value();
    // The title is changed in a copy of the stored data, so finding the window by it shows that
    // the record passed was the one used.
    record.title = "Su misura";
    driver.call([&] { SHMemberSend(members::demo, MemberMessage::Open, OpenFlags::FromRecord, record); });
    EXPECT_TRUE(SHMemberTestFlags(members::demo, MemberFlags::Open));
    driver.close(driver.window("Su misura"));
    EXPECT_FALSE(SHMemberTestFlags(members::demo, MemberFlags::Open));
}

TEST_F(Members, StartGoesDownAndCloseComesUpUntilADialogRefuses) {
    SHMemberSend(root_member, MemberMessage::Start);
    // Each entry is a member number and a message number. Parents come before their children, and
    // the exchange empties the log for the next step.
    EXPECT_EQ(std::exchange(member_messages, {}), (Lines{"2:32", "900:32", "901:32", "902:32"}));

    const WindowId stubborn = open(members::demo, windows::opts).window();
    open(members::kids, windows::same);
    open(members::last, windows::same);
    react = [&](const DialogEvent& event) { return event.operation == WMayClose && event.window == stubborn ? 7 : 0; };
    member_messages.clear();
    EXPECT_EQ(SHMemberSend(main_member, MemberMessage::Close), 7);
    // Closing asks 901 before 900. The 7 answered for 900's window becomes the result and ends the
    // walk, so 902 and 2 get no message.
    EXPECT_EQ(std::exchange(member_messages, {}), (Lines{"901:36", "900:36"}));
    driver.close(stubborn);
    // Of the three windows one was closed before the refusal. The direct close was refused too,
    // which leaves two.
    EXPECT_EQ(driver.windows().size(), 2u);

    react = {};
    heard.clear();
    driver.close(stubborn);
    EXPECT_EQ(heard, (std::vector{WCloseRequest, WMayClose, WClose, WDispose}));
    EXPECT_EQ(SHMemberSend(main_member, MemberMessage::Close), 0);
    EXPECT_TRUE(driver.windows().empty());
}

TEST_F(Members, ADialogMayCloseItselfAtAnyMoment) {
    const std::function<void(DialogObject&)> ways[] = {
        [](DialogObject& dialog) { dialog.request_close(); }, [](DialogObject& dialog) { WMCloseDialog(dialog); },
        [](DialogObject&) { SHMemberSend(members::demo, MemberMessage::Close); }};
    for (const auto& close : ways) {
        for (const ItemOp moment : {WLayout, WCreate, WSet, WTextChanged}) {
            react = [&](const DialogEvent& event) {
                // Closing again during WClose tries a close within a close; the count below must
                // still be one.
                if (event.operation == moment || event.operation == WClose) {
                    close(event.dialog);
                    // This runs after the close, so the dialog and its items must stay usable
                    // until the procedure returns.
                    Item(event.dialog, "HELP"_cc).set("Tardi");
                }
                return ok;
            };
            heard.clear();
            // No DialogDriver here: it would keep the dialog alive.
            driver.call([] { SHMemberSend(members::demo, MemberMessage::Open, OpenFlags::ByNumber, windows::demo); });
            // Null when the dialog closed during its opening. Otherwise a click 4 pixels inside
            // the corner of the buttons brings the event still awaited.
            if (DialogObject* dialog = SHMemberDialog(members::demo))
                driver.click(dialog->window, dialog->find("buts"_cc)->rect.inset(4, 4).top_left());
            EXPECT_TRUE(driver.windows().empty());
            EXPECT_FALSE(SHMemberTestFlags(members::demo, MemberFlags::Open));
            EXPECT_EQ(std::ranges::count(heard, WClose), 1);
        }
    }
    // The last reaction refers to `close` and `moment`, which ended with the loops, so it must be
    // gone before another event arrives, even one at teardown.
    react = {};
}

TEST_F(Members, AChangeThatClosesTheWindowStillMarksTheMemberModified) {
    react = [](const DialogEvent& event) {
        if (event.operation == WTextChanged)
            SHMemberSend(members::demo, MemberMessage::Close);
        return ok;
    };
    open(members::demo, windows::opts).press("Due");
    EXPECT_TRUE(driver.windows().empty());
    // The window is already gone here, so the mark has to reach the member and not only the dialog
    // that was changed.
    EXPECT_TRUE(SHMemberTestFlags(members::demo, MemberFlags::Modified));
    react = {};
}

TEST_F(Members, AddedOnesGetFreshNumbersAndCodesAndTemporaryOnesGo) {
    const Member* fixed = SHMemberEntry(members::demo);
    // Clearing the low byte leaves room for a counter: the first added member gets stem + 1, the
    // second stem + 2.
    const FourCharCode stem{code_value("PREV"_cc) & ~0xFFu};
    const int first = SHMemberAdd(main_member, stem, {}, MemberClass::Window, MemberFlags::Temporary, {}).value();
    const int second = SHMemberAddLike(first, main_member, stem).value();
    EXPECT_EQ(first, last_fixed_member + 1);
    EXPECT_EQ(code_value(SHMemberEntry(second)->code), code_value(stem) + 2);
    // Two codes are taken, and this loop adds 253 more, up to stem + 255. The next request finds
    // no free code under the stem.
    for (int added = 2; added < 255; ++added)
        ASSERT_OK(SHMemberAddLike(first, second, stem));
    EXPECT_EQ(SHMemberAddLike(first, second, stem), ER_DUPLICATE);
    // Adding members must not move the existing entries, since callers may hold pointers to them.
    EXPECT_EQ(SHMemberEntry(members::demo), fixed);

    driver.close(open(first, windows::opts).window());
    EXPECT_OK(SHMemberRemove(second));
    // `first` was temporary and went when its window closed. `second + 1` was a child of `second`
    // and went with it.
    for (const int gone : {first, second + 1, 0, 5000})
        EXPECT_EQ(SHMemberSend(gone, MemberMessage::ToFront), ER_NOT_FOUND);
    // A number set free is given out again.
    EXPECT_EQ(SHMemberAddLike(members::demo, main_member, stem), first);

    const int gap = 500;
    // A fixed number without a member takes the message and does nothing, unlike 5000 above, which
    // is reported as not found.
    EXPECT_EQ(SHMemberSend(gap, MemberMessage::Open, OpenFlags::ByNumber, windows::demo), 0);
    EXPECT_TRUE(driver.windows().empty());
}

TEST_F(Members, ProceduresThatNobodyRegisteredAreFound) {
    EXPECT_EQ(SHProcedureTable().missing_procedures(), Lines{});
    // A table with nothing registered lists each of these two procedures once, with a user of it.
    const Lines missing = ProcedureTable().missing_procedures();
    EXPECT_EQ(std::ranges::count(missing, "recording_member_proc of member 900"), 1);
    EXPECT_EQ(std::ranges::count(missing, "demo_window_proc of window 30000"), 1);
}

TEST_F(Members, ADialogOfNoMemberWorksOnTheCallersRecordAndClosesItself) {
    // The dialogs write straight into this record, so it must outlive both windows.
    OptsData data;
    WindowId window{};
    driver.call([&] {
        window = WMNewWindow({40, 40, 140, 140}, "Sola", NewWindowFlags::Visible | NewWindowFlags::SystemMenu,
                             "SOLA"_cc, WMNullProc);
        WMNewDialog(*WMGetWindowDef(windows::opts), window, writable_bytes_of(data), NewDialogFlags::None, {},
                    [](const DialogEvent& event) { return event.operation == WCloseRequest ? 1 : 0; });
    });
    driver.close(window);
    DialogDriver options(driver, window);
    options.press("Tre");
    // The mode holds one bit per choice, so the third choice gives 0b100.
    EXPECT_EQ(data.mode, 0b100u);
    options.press("Primo");
    EXPECT_FALSE(WMWindowExists(window));
    EXPECT_EQ(driver.take_beeps(), 0);

    driver.call([&] {
        window = WMNewWindow({40, 40, 140, 140}, "Senza", NewWindowFlags::Visible | NewWindowFlags::SystemMenu,
                             "SOLA"_cc, WMNullProc);
        WMNewDialog(*WMGetWindowDef(windows::opts), window, writable_bytes_of(data), NewDialogFlags::None, {}, {});
    });
    driver.close(window);
    EXPECT_FALSE(WMWindowExists(window));
    // With no procedure to answer, the dialog closes itself, and beeps once.
    EXPECT_EQ(driver.take_beeps(), 1);
}

TEST_F(Members, AMemberPlacedAtAFreeFixedNumberOpensItsWindowAndMayBePlacedAgainOnceRemoved) {
    constexpr int free_number = 950;
    ASSERT_EQ(SHMemberEntry(free_number)->code, FourCharCode::None);
    EXPECT_EQ(SHMemberPlace(free_number, 949, "PLCE"_cc, MemberClass::Window), ER_NOT_FOUND) << "no such parent";
    ASSERT_OK(SHMemberPlace(free_number, main_member, "PLCE"_cc, MemberClass::Window));
    // Repeating the same placement is accepted without adding a second child, as the count below
    // shows. A different code, or a number held by another member, is a duplicate.
    EXPECT_OK(SHMemberPlace(free_number, main_member, "PLCE"_cc, MemberClass::Window));
    EXPECT_EQ(SHMemberPlace(free_number, main_member, "OTHR"_cc, MemberClass::Window), ER_DUPLICATE);
    EXPECT_EQ(SHMemberPlace(members::demo, main_member, "PLCE"_cc, MemberClass::Window), ER_DUPLICATE);
    EXPECT_EQ(std::ranges::count(SHMemberEntry(main_member)->children, free_number), 1);

    open(free_number, windows::opts);
    EXPECT_TRUE(SHMemberTestFlags(free_number, MemberFlags::Open));
    ASSERT_OK(SHMemberRemove(free_number));
    // A removed number has no entry at all, while one not yet placed has an entry with the code
    // None. Both can be placed.
    EXPECT_EQ(SHMemberEntry(free_number), nullptr);
    ASSERT_OK(SHMemberPlace(free_number, main_member, "PLCE"_cc, MemberClass::Window));
    EXPECT_EQ(SHMemberEntry(free_number)->code, "PLCE"_cc);
}

} // namespace
