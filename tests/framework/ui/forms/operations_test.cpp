/*
 * Sends the demo page the operations that the rest of a program uses on a form, and checks what
 * reaches the record, the screen, the field procedure and the application. Most requests go
 * through WMItemOp to the item FM01; others call the form's functions directly or press keys. The
 * field procedure's part is played by react, and heard keeps its events: -3 on entering a field, 1
 * on committing a changed one, 14 on a choice from a pop-up. The record is read through its
 * struct, while form.text() gives what is shown.
 */
#include "framework/runtime/app_resources.h"
#include "framework/ui/menus/popup_menu.h"
#include "framework/ui/shell/shell.h"
#include "tests/framework/ui/forms/form_fixture.h"

namespace {

class Operations : public FormFixture {
protected:
    FormDriver form = open(windows::page);
    // Call it only while the window shows the demo page: record_of() dereferences what it gets,
    // and that is null when the struct does not fit the form.
    DemoPageForm& record() { return record_of<DemoPageForm>(form); }
};

TEST_F(Operations, SlotsWithHelpTellTheApplicationOfEntryAndExit) {
    // Drops the notices that opening the window may have caused, so that the list below starts
    // with the first Tab.
    application.take_notices();
    driver.key("Tab");
    driver.key("Tab");
    EXPECT_EQ(form.current(), "PIVA");
    driver.key("Tab");
    Lines notices = application.take_notices();
    EXPECT_NE(std::ranges::find(notices, "0"), notices.end()) << "a redraw while such a slot is open";
    // The number of redraws is not part of the rule, so they are removed before the order is
    // compared. What remains is 35 on entering PIVA, 36 on leaving it and 35 on entering CIVA.
    std::erase(notices, "0");
    EXPECT_EQ(notices, (Lines{"35", "36", "35"})) << "PIVA has its help, CIVA its table";
    EXPECT_EQ(form.view().slot_def(3).extra_code, "TBAI"_cc);

    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WActivate, {}, 0); });
    EXPECT_EQ(application.take_notices(), Lines{"4"});
    driver.call([&] {
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_LOCK, -2156);
        WMItemOp(form.dialog(), "FM01"_cc, WActivate, {}, 1);
    });
    EXPECT_EQ(application.take_notices(), Lines{}) << "a locked form tells nothing";
}

TEST_F(Operations, TheCaretGoesToAFieldByItsCode) {
    // Moving the focus to the buttons leaves the form without an open field, which current() shows
    // as an empty text.
    driver.call([&] { (void)WMSetFocusItem(form.dialog(), "buts"_cc); });
    EXPECT_EQ(form.current(), "");
    driver.call([&] { (void)WMSetFocusItem(form.dialog(), "FM01"_cc, "GIOR"_cc); });
    EXPECT_EQ(form.current(), "GIOR");
}

TEST_F(Operations, ProtectingTheOpenFieldMovesTheCaretOn) {
    // The top bit switches the option in the low bits on or off: 0x80000001 protects CODE, and
    // 0x00000001 lifts the protection again. The caret cannot stay in a protected field and goes
    // on to NAME.
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_FIELD_OPT | WSync, "CODE"_cc, 0x80000001u); });
    EXPECT_EQ(form.current(), "NAME");
    EXPECT_TRUE(form.is_protected("Codice"));
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_FIELD_OPT | WSync, "CODE"_cc, 0x00000001u); });
    EXPECT_FALSE(form.is_protected("Codice"));
}

TEST_F(Operations, TheSpecialAnswersOfTheFieldProcedure) {
    react = [&](FieldCall& call) -> ErrorCode {
        if (call.code == "NAME"_cc)
            return ErrorCode(field_answer::restore);
        if (call.code == "CODE"_cc) {
            // The procedure writes into the value itself, and the rerender answer makes the form
            // show it. The typed abc was stored as ABC, so replacing its first letter gives ZBC.
            call.value[0] = 'Z';
            return ErrorCode(field_answer::rerender);
        }
        return ok;
    };
    driver.type("abc");
    driver.key("Tab");
    EXPECT_EQ(form.text("Codice"), "ZBC") << "shown as the procedure left it";
    driver.type("Alfa");
    driver.key("Tab");
    EXPECT_EQ(form.text("Ragione sociale"), "");
    // The restore answer discards the typed Alfa: the record keeps the forty spaces that it had
    // before.
    EXPECT_EQ(record().name.view(), std::string(40, ' '));
}

TEST_F(Operations, ATextPutIntoTheOpenFieldGoesInAsFarAsTheFieldTakesIt) {
    std::int32_t length = 0;
    driver.call([&] { length = WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_STRINGTOFIELD, 0, "abcdefghij").answer; });
    // The answer is the number of characters taken: CODE holds 6, so the last 4 of the 10 are
    // dropped. Unlike typed text, the text keeps its small letters.
    EXPECT_EQ(length, 6);
    EXPECT_EQ(form.text("Codice"), "abcdef");
    EXPECT_EQ(EFGetSelection(form.view().edit()).length, 6) << "selected, as on entering the field";
    driver.key("Tab");
    EXPECT_EQ(record().code.view(), "abcdef");
}

TEST_F(Operations, EscapeAndTheRestoreKeyDropWhatWasTyped) {
    driver.type("abc");
    driver.key("Ctrl+Backspace");
    EXPECT_EQ(form.text("Codice"), "");
    take_heard();
    driver.key("Tab");
    // An event 1 for CODE would stand before this line if the form had counted the restored field
    // as changed.
    EXPECT_EQ(take_heard(), Lines{"-3 NAME"}) << "the field is unchanged, and its procedure is not called";
    driver.key("Escape");
    // Escape arrives at the window procedure as a press of the button item, with 1 as the event's
    // second value.
    EXPECT_EQ(pressed, Lines{"buts 1"});
    EXPECT_EQ(record().code.view(), "      ");
}

} // namespace

namespace {

TEST_F(Operations, SpaceOpensAPopUpAndTheChoiceReachesTheProcedure) {
    driver.call([&] { (void)FMGotoField(form.view(), false, "TIPO"_cc); });
    take_heard();
    driver.key("Space");
    // The test ends here if no list has opened, since choosing from it would then mean nothing.
    ASSERT_EQ(driver.popup_entries().size(), 2u);
    driver.choose_popup("Fornitore");
    // The record holds the number of the entry, counted from one: Fornitore is the second of two.
    EXPECT_EQ(record().tipo.get(), 2);
    EXPECT_EQ(form.text("Tipo"), "Fornitore");
    EXPECT_EQ(take_heard(), Lines{"14 TIPO"});

    // This refuses whatever event comes next. Down opens the list as Space did, and after the
    // refused choice the record still holds 2.
    react = [](FieldCall&) { return ErrorCode(-2100); };
    driver.key("Down");
    driver.choose_popup("Cliente");
    EXPECT_EQ(record().tipo.get(), 2) << "a refused choice is put back";
}

} // namespace

namespace {

TEST_F(Operations, TheViewIsFetchedAndTheFormCanBeChanged) {
    FormView* fetched = nullptr;
    // The operation has no room for a view in its answer, so it writes the pointer through the
    // address passed as its second argument.
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_GET_FMDESC, {}, &fetched); });
    EXPECT_EQ(fetched, &form.view());

    const Size before = WMGetClientRect(form.window().window()).size();
    driver.call([&] { WMSetFormNumber(form.dialog(), "FM01"_cc, forms::demo_rows); });
    EXPECT_EQ(form.view().def().name, "DemoRows");
    EXPECT_GT(WMGetClientRect(form.window().window()).size().height, before.height) << "the window is refitted";
}

} // namespace

namespace {

TEST_F(Operations, AnArchiveRecordIsCopiedInByItsCodes) {
    struct Archive {
        Text<8> code;
        Int32 day;
        Decimal<8> rate;
    } archive{};
    archive.code = "ab12";
    archive.day = 21;
    archive.rate = 7.25_dec;
    // The offsets repeat the layout of Archive by hand: 8 bytes of text, then 4 of integer at 8,
    // then the decimal at 12. A change to the struct must be made here too.
    const FormField fields[] = {{"CODE"_cc, FieldType::Text, 8, 0},
                                {"GIOR"_cc, FieldType::Integer, 4, 8},
                                {"SCON"_cc, FieldType::Decimal, 8, 12}};
    const ConstRecordDescriptor source(fields, bytes_of(archive));
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WSet, 1 | 0x10, &source); });
    // Fields are matched by code and fitted to the form's own lengths: the 8 bytes of the
    // archive's code become the 6 of CODE, padded with spaces. Fields of the form that the archive
    // lacks need no entry.
    EXPECT_EQ(record().code.view(), "ab12  ");
    EXPECT_EQ(form.text("Giorno"), "21");
    EXPECT_EQ(form.text("Sconto %"), "7,25");

    const RecordProcedure clear = [](RecordDescriptor record, std::uint32_t) { FVClearRecord(record); };
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, ExtraSet, 0, &clear); });
    EXPECT_EQ(form.text("Giorno"), "");
    EXPECT_EQ(form.current(), "CODE") << "the form is entered again";
}

TEST_F(Operations, AFieldsEditFormatCanBeReplaced) {
    EXPECT_EQ(FMSetFieldEdit(form.view(), "NAME"_cc, 0x0002), ErrorCode(0));
    form.enter("Ragione sociale", "a1");
    // The letter is refused with the one beep, and the digit after it is still accepted.
    EXPECT_EQ(driver.take_beeps(), 1) << "now only digits go in";
    EXPECT_EQ(form.text("Ragione sociale"), "1");
}

} // namespace

namespace {

TEST_F(Operations, AProcedureThatCommitsAnotherFormKeepsItsReply) {
    // Declared outside the procedure so that the second view outlives the call that makes it; it
    // is disposed of at the end of the test.
    std::shared_ptr<FormView> other;
    Lines other_heard;
    react = [&](FieldCall& call) {
        if (call.code != "CODE"_cc || call.n != 1)
            return ok;
        // The reply is set before the second form is worked on, whose own procedure sets 2. Each
        // view must keep its own: three fields on from CODE is CIVA, whereas a reply overwritten
        // with 2 would lead to PIVA.
        FMSetFieldReply(call.view, 3);
        other = FMNewFormView(form.window().window(), *FMLoadForm(forms::demo_page), [&](FieldCall& inner) {
            other_heard.push_back(std::to_string(inner.n));
            FMSetFieldReply(inner.view, 2);
            return ok;
        });
        (void)FMEnterForm(*other, 0);
        (void)FMTypeText(*other, "XY");
        (void)FMCommitField(*other, 0);
        return ok;
    };
    driver.type("abc");
    driver.key("Tab");
    EXPECT_EQ(other_heard, (Lines{"-3", "1"}));
    EXPECT_EQ(form.current(), "CIVA") << "its own reply of three fields";
    EXPECT_EQ(text_of(other->record().first(6)), "XY    ");
    FMDisposeFormView(other);
}

} // namespace

namespace {

// Control-D is the menu's shortcut, and the lookup key of a code field: the field has the first refusal.
TEST_F(Operations, TheOpenFieldTakesAShortcutThatItUsesBeforeTheMenuDoes) {
    Lines commands;
    register_app_resource(1070, MenuResource{"COMP"_cc, "&Comp.", {{"DUPL"_cc, "Duplica/D"}}});
    shell_globals().menu_bar = MNNewMenuBar(100);
    EXPECT_OK(MNInsertMenu(
        *shell_globals().menu_bar, [&](FourCharCode command) { commands.push_back(code_to_text(command)); }, 1070));
    // The shortcut comes from the /D in the entry's text, so the accelerators are rebuilt once the
    // menu is in the bar.
    SHRebuildAccelerators();
    MNInstallMenuBar(*shell_globals().menu_bar);
    // The application now answers 1 to Control-D while CODE is open, which ends the key there. For
    // another field, or with none open, it answers 0 and the key goes on to the menu.
    application.lookup_field = "CODE"_cc;

    driver.key("Ctrl+D");
    EXPECT_EQ(application.lookups, Lines{"CODE"});
    EXPECT_EQ(commands, Lines{}) << "the code field took it";
    driver.key("Tab");
    ASSERT_EQ(form.current(), "NAME");
    driver.key("Ctrl+D");
    EXPECT_EQ(commands, Lines{"DUPL"}) << "any other field leaves it to the menu";
    EXPECT_EQ(application.lookups, Lines{"CODE"});

    driver.call([&] { (void)WMSetFocusItem(form.dialog(), "buts"_cc); });
    driver.key("Ctrl+D");
    EXPECT_EQ(commands, (Lines{"DUPL", "DUPL"})) << "and so does a window without an open field";
}

} // namespace
