/*
 * Drives a form of 14 fields by keyboard, mouse and window messages, and follows values from the
 * typed text through the check and the field procedure into the record. Leaving a changed field is
 * what parses and checks its text; a refusal keeps the caret there and sends a report. Through
 * react a test supplies the procedure's answer, and take_heard gives the calls the procedure has
 * had. Both take_heard and take_reports empty their lists, so where they stand among the steps
 * decides what the next check sees.
 */
#include "framework/ui/dialogs/item.h"
#include "framework/ui/graphics/port.h"
#include "tests/framework/ui/forms/form_fixture.h"

namespace {

class Typing : public FormFixture {
protected:
    FormDriver form = open(windows::page);
    DemoPageForm& record() { return record_of<DemoPageForm>(form); }
};

TEST_F(Typing, TheKeyboardAloneFillsThePage) {
    EXPECT_EQ(form.current(), "CODE");
    driver.type("abc");
    driver.key("Tab");
    // The record keeps the field's full six characters, typed letters turned to capitals and the
    // rest blank, while the form shows the text without the blanks.
    EXPECT_EQ(record().code.view(), "ABC   ");
    EXPECT_EQ(form.text("Codice"), "ABC");

    driver.type("Ferramenta Alfa");
    driver.key("Return");
    EXPECT_EQ(form.current(), "PIVA");
    // PIVA is field 3 and CIVA field 4; the second Tab skips the protected field 5 and lands on
    // DATA, field 6.
    driver.key("Tab");
    driver.key("Tab");
    EXPECT_EQ(form.current(), "DATA") << "the protected description is passed over";
    driver.type("310326");
    driver.key("Tab");
    EXPECT_EQ(form.text("Dal"), "31/03/2026");
    EXPECT_EQ(record().data.value(), 46051);

    form.enter("Importo", "1234,5");
    driver.key("Tab");
    EXPECT_EQ(form.text("Importo"), "1.234,50");
    // Opening an amount for typing takes out the thousands point but keeps both decimals.
    form.click("Importo");
    EXPECT_EQ(form.text("Importo"), "1234,50");
    EXPECT_EQ(record().name.view().substr(0, 15), "Ferramenta Alfa");
    EXPECT_TRUE(pressed.empty()) << "Return moves on, and presses no button";
    EXPECT_TRUE(has(WMGetModified(form.dialog()), Modified::Form));
}

TEST_F(Typing, WhatIsRefusedKeepsTheCaretAndTheRecordItsValue) {
    // 31 February does not exist, so the text cannot become a date and the record stays at 0, its
    // value for an empty date.
    form.enter("Dal", "310226");
    driver.key("Tab");
    EXPECT_EQ(form.current(), "DATA");
    EXPECT_EQ(form.text("Dal"), "310226");
    EXPECT_EQ(record().data.value(), 0);
    EXPECT_FALSE(application.take_reports().empty());
    form.click("Giorno");
    EXPECT_EQ(form.current(), "DATA") << "the caret stays";
    // Unlike a click, this message leaves the field even though its text is refused, and the text
    // is dropped.
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_GOTO_FIELD, 0, "GIOR"_cc); });
    // Clears the reports so far, so that the exact comparison further down sees only the one for
    // 32.
    application.take_reports();
    EXPECT_EQ(form.text("Dal"), "");
    EXPECT_EQ(record().data.value(), 0);

    driver.type("32");
    driver.key("Tab");
    EXPECT_EQ(application.take_reports(), std::vector<std::int32_t>{-2032});
    EXPECT_EQ(form.current(), "GIOR");
    form.click("Bloccato");
    EXPECT_EQ(record().bloc.view(), "\xA4") << "a click toggles the check box, whatever the field being typed";
    EXPECT_EQ(form.current(), "GIOR");
    EXPECT_EQ(form.text("Giorno"), "32");
    // Leaving by message puts back the value from before the refusal, here the 0 of an empty
    // field.
    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_GOTO_FIELD, 0, "CODE"_cc); });
    EXPECT_EQ(form.current(), "CODE");
    EXPECT_EQ(record().gior.get(), 0);
    EXPECT_EQ(form.text("Giorno"), "");

    form.click("Giorno");
    // Read after the click, so that only the keys typed from here on are counted.
    const int hits = row_hits;
    driver.type("a");
    EXPECT_EQ(driver.take_beeps(), 1) << "a letter in a number";
    EXPECT_EQ(row_hits, hits) << "a refused key is not reported as taken";
    driver.type("1");
    EXPECT_EQ(row_hits, hits + 1);
}

TEST_F(Typing, TheFieldProcedureHearsEntryChangeAndLeaving) {
    // Entering a field is heard as -3 with its code; a changed field is heard with its number when
    // it is left, as with 2 NAME below.
    EXPECT_EQ(take_heard(), (Lines{"-3 CODE"}));
    driver.key("Tab");
    EXPECT_EQ(take_heard(), (Lines{"-3 NAME"})) << "an unchanged field calls no procedure";
    driver.type("Beta");
    driver.key("Tab");
    EXPECT_EQ(take_heard(), (Lines{"2 NAME", "-3 PIVA"}));

    std::int32_t answer = 0;
    // Asking for the selection first closes the current field, heard as -1, which is why the
    // second request below finds no field and is heard as -2.
    driver.call([&] { answer = WMGetSelection(form.dialog()); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(take_heard(), (Lines{"-1"}));
    driver.call([&] { (void)WMGetSelection(form.dialog()); });
    EXPECT_EQ(take_heard(), Lines{"-2"}) << "without a current field the procedure gives the selection";

    driver.call([&] { WMItemOp(form.dialog(), "FM01"_cc, WSet); });
    EXPECT_EQ(take_heard(), (Lines{"0"}));

    react = [&](FieldCall& call) {
        if (call.n == 1)
            FMSetFieldReply(call.view, 3);
        return ok;
    };
    form.enter("Codice", "X");
    driver.key("Tab");
    EXPECT_EQ(form.current(), "CIVA") << "three fields on";
    driver.key("Escape");
    EXPECT_EQ(pressed, (Lines{"buts 1"})) << "Escape presses Annulla";
}

TEST_F(Typing, SettingAFieldTakesTheValueWithItsSize) {
    FormView& view = form.view();
    const Stored<std::int32_t> day(15);
    const Decimal<6> rate = 12.5_dec;
    driver.call([&] {
        // Values set by the program keep their case, so the record holds small letters where
        // typing would give capitals.
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "CODE"_cc, "ab");
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "GIOR"_cc, day);
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "SCON"_cc, rate);
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "NAME"_cc, "Gamma");
        // A null value blanks the field, wiping out the Gamma set just before.
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_SET_FIELD | WSync, "NAME"_cc, nullptr);
    });
    EXPECT_EQ(record().code.view(), "ab    ");
    EXPECT_EQ(record().gior.get(), 15);
    EXPECT_EQ(form.text("Sconto %"), "12,50");
    EXPECT_EQ(record().name.view(), std::string(40, ' '));

    // Read back into numbers of other sizes.
    Stored<std::int64_t> wide;
    Decimal<8> wide_rate;
    // The number is stored from 32 bits and read back into 64, so the sign has to survive the
    // widening: a plain copy of the bytes would not give -3.
    driver.call([&] {
        (void)FMSetFieldText(view, "GIOR"_cc, Stored<std::int32_t>(-3));
        (void)FMSetFieldText(view, "SCON"_cc, Decimal<4>(-7.25_dec));
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_GET_FIELD, "GIOR"_cc, &wide);
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_GET_FIELD, "SCON"_cc, &wide_rate);
    });
    EXPECT_EQ(wide.get(), -3);
    EXPECT_EQ(DNToText(wide_rate), "-7,25");
    EXPECT_EQ(FMSetFieldText(view, 15, "x"), ER_PARAM) << "a number beyond the last field";
    EXPECT_EQ(FMSetFieldText(view, "XXXX"_cc, "x"), ER_PARAM);
    // Starts at a value other than the expected error, so that a message left unanswered fails the
    // check.
    std::int32_t options = 0;
    driver.call([&] { options = WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_FIELD_OPT, 15, 0x80000001u).answer; });
    EXPECT_EQ(options, ER_PARAM.value());
    EXPECT_EQ(FMFieldLength(view, 15), ER_PARAM);
    // Lengths and yes-or-no answers come back in an ErrorCode too, as values of zero or more that
    // share the type with the errors.
    EXPECT_EQ(FMFieldLength(view, "CODE"_cc), ErrorCode(6));
    EXPECT_EQ(FMFieldIsCheckBox(view, "BLOC"_cc), ErrorCode(1));
    EXPECT_EQ(FMRowField(view, "CODE"_cc, 0), ER_PARAM);
}

} // namespace

namespace {

TEST_F(Typing, HidingTheFormDropsARefusedValue) {
    form.enter("Giorno", "12");
    driver.key("Tab");
    form.enter("Giorno", "32");
    driver.key("Tab");
    EXPECT_EQ(record().gior.get(), 32) << "parsed before the check refused it";
    DemoPageForm copy = record();
    copy.gior = 5;
    // Setting the whole record replaces the refused 32 and also the 12 kept for restoring. If that
    // 12 were still kept, going to CODE would put it back over the 5.
    driver.call([&] {
        WMItemOp(form.dialog(), "FM01"_cc, WSet, 2, bytes_of(copy));
        WMItemOp(form.dialog(), "FM01"_cc, WMFORM_MSG_GOTO_FIELD, 0, "CODE"_cc);
    });
    EXPECT_EQ(record().gior.get(), 5) << "the application has set the field since";

    form.enter("Giorno", "32");
    driver.key("Tab");
    driver.call([&] { Item(form.dialog(), "FM01"_cc).hide(); });
    EXPECT_EQ(form.current(), "");
    EXPECT_EQ(record().gior.get(), 5) << "the value from before the refusal is back";
}

TEST_F(Typing, AFieldSetWhileItsFormIsHiddenIsDrawnOnlyOnceItShows) {
    // What takes the hidden form's place, as a rows page does beside a row's detail, is not painted over.
    const Rect area = form.item().rect;
    const WindowId window = form.window().window();
    driver.call([&] { Item(form.dialog(), "FM01"_cc).hide(); });
    driver.settle();
    // The texts found here after hiding are the measure: the update below must leave them as they
    // are, although it draws through a port on the same window.
    const std::vector<std::string> hidden = driver.texts(window, area);
    driver.call([&] {
        const PortScope port(window);
        (void)FMSetFieldAndUpdate(form.view(), "CODE"_cc, bytes_of(Text<6>("NASCO")));
    });
    EXPECT_EQ(driver.texts(window, area), hidden) << "nothing is drawn where the hidden form was";
    driver.call([&] { Item(form.dialog(), "FM01"_cc).show(); });
    driver.settle();
    EXPECT_EQ(form.text("Codice"), "NASCO");
}

TEST_F(Typing, TabOnTheLastFieldLeavesTheForm) {
    driver.call([&] { (void)FMGotoField(form.view(), false, "TIPO"_cc); });
    driver.key("Tab");
    EXPECT_EQ(form.current(), "");
    EXPECT_EQ(form.window().focus(), "buts");
    driver.key("Shift+Tab");
    EXPECT_EQ(form.current(), "TIPO") << "coming back from behind, the caret goes to the last field";
}

} // namespace

namespace {

TEST_F(Typing, EmptyingAFieldReachesItsProcedureAndTwoDigitYearsGoBackTo1932) {
    // Two-digit years from 32 to 99 fall in the 1900s and those from 00 to 31 in the 2000s, so 32
    // gives 1932 and 31 gives 2031.
    form.enter("Dal", "150632");
    driver.key("Tab");
    EXPECT_EQ(form.text("Dal"), "15/06/1932");
    form.enter("Dal", "150631");
    driver.key("Tab");
    EXPECT_EQ(form.text("Dal"), "15/06/2031");

    form.enter("Dal", "");
    // Drops the calls heard while the field was entered and emptied, so that the first one left is
    // from the Tab.
    take_heard();
    driver.key("Tab");
    EXPECT_EQ(take_heard().front(), "6 DATA") << "so that totals follow";
    EXPECT_EQ(record().data.value(), 0);
}

} // namespace

namespace {

TEST_F(Typing, AKeyInUseIsRefusedAndAPairTakesBothAmounts) {
    application.existing_keys = {"ABC"};
    // The typed letters become capitals before the key is looked up, so abc meets the existing
    // ABC.
    driver.type("abc");
    driver.key("Tab");
    EXPECT_EQ(application.take_reports(), std::vector<std::int32_t>{-2018});
    EXPECT_EQ(form.current(), "CODE");
    driver.type("abd");
    driver.key("Tab");
    EXPECT_EQ(form.current(), "NAME");

    form.enter("Fido", "2500");
    driver.key("Tab");
    EXPECT_EQ(form.text("Fido"), "2.500,00");
    // One typed amount fills both halves of the pair; only the form's text has the thousands
    // point.
    EXPECT_EQ(DNToText(record().fido.second), "2500,00");
}

} // namespace

namespace {

TEST_F(Typing, ARestoreAfterARefusalPutsBackTheValueFromBeforeIt) {
    for (const std::int32_t special : {field_answer::restore, field_answer::restore_and_reopen}) {
        // Without this, the answer from the pass before would also meet the 12 and the 32, and the
        // refusal could not be set up. It also lets go of a lambda that refers to a loop variable
        // already gone.
        react = {};
        form.enter("Giorno", "12");
        driver.key("Tab");
        form.enter("Giorno", "32");
        driver.key("Tab");
        ASSERT_EQ(form.current(), "GIOR") << "the check refuses 32";
        react = [&](FieldCall& call) { return call.code == "GIOR"_cc ? ErrorCode(special) : ok; };
        // 20 passes the check, so the procedure is called and asks for a restore. The record held
        // the refused 32 until then, and the value to come back is the accepted 12, not 32.
        form.enter("Giorno", "20");
        driver.key("Tab");
        EXPECT_EQ(record().gior.get(), 12) << special;
        EXPECT_EQ(form.text("Giorno"), "12") << special;
    }

    // The restore key does the same.
    react = {};
    form.enter("Giorno", "32");
    driver.key("Tab");
    // Once the old value is back in the field, Tab can leave it, which the refused 32 prevented.
    driver.key("Ctrl+Backspace");
    driver.key("Tab");
    EXPECT_NE(form.current(), "GIOR");
    EXPECT_EQ(record().gior.get(), 12);
    EXPECT_EQ(form.text("Giorno"), "12");
}

} // namespace
