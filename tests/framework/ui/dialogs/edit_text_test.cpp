/*
 * Exercises edit items in a dialog, from the caret's way through the fields to the bytes that end
 * up in the data record. The fixture opens the dialog once per test and keeps references to the
 * dialog object and its record, so a test can type through the driver and look at the record
 * directly. The last case leaves dialogs aside and tries the storage formats on a bare byte
 * buffer.
 */
#include "framework/ui/dialogs/edit_text_item.h"
#include "framework/ui/dialogs/stored_text.h"
#include "tests/framework/ui/dialogs/dialog_fixture.h"
#include "tests/framework/ui/dialogs/resources/controls.h"

namespace {

using namespace std::string_view_literals;

class EditText : public DialogFixture {
protected:
    /// The item and the number of the field with the caret.
    std::string caret() { return window.focus() + " " + std::to_string(window.value(window.focus())); }

    // The three members are initialized in this order, each from the one before.
    DialogDriver window = open(members::ctrl, windows::edit);
    DialogObject& dialog = window.dialog();
    EditData& data = dialog.data<EditData>();
};

TEST_F(EditText, TabWalksTheFieldsAndSkipsThoseThatAreReadOnly) {
    EXPECT_EQ(caret(), "DATA 1");
    // Return moves on from the first field just as Tab would, and field 2 is passed over in both
    // directions.
    const std::pair<const char*, const char*> steps[] = {{"Return", "DATA 3"},    {"Tab", "DATA 4"},
                                                         {"Tab", "PASS 1"},       {"Shift+Tab", "DATA 4"},
                                                         {"Shift+Tab", "DATA 3"}, {"Shift+Tab", "DATA 1"}};
    for (const auto& [key, place] : steps) {
        driver.key(key);
        EXPECT_EQ(caret(), place) << key;
    }
    EXPECT_EQ(take_choices(), (Lines{"DATA 3 0", "PASS 0 0"}));

    // Locking takes the caret out of DATA and on to the next item; hiding PASS sends it further to
    // NOTE.
    WMItemOp(dialog, "DATA"_cc, WEditSetReadOnly, 1, FieldLock::ReadOnly);
    EXPECT_EQ(caret(), "PASS 1");
    Item(dialog, "PASS"_cc).hide();
    EXPECT_EQ(caret(), "NOTE 1");
}

TEST_F(EditText, ReturnAndEscapeAreForTheButtons) {
    // Return in the first field would only move the caret. From DATA 3, where this Tab leads, it
    // reaches the buttons, and none of these keys counts as a change of text.
    driver.key("Tab");
    driver.key("Return");
    driver.key("Escape");
    EXPECT_EQ(take_choices(), (Lines{"buts 0 2", "buts 0 1"}));
    EXPECT_FALSE(has(WMGetModified(dialog), Modified::Text));
}

TEST_F(EditText, RefusesWhatDoesNotFitOrBelong) {
    driver.type("abcdef");
    EXPECT_EQ(driver.take_beeps(), 1);
    EXPECT_EQ(data.code.view(), "ABCDE");

    driver.key("Tab");
    driver.set_clipboard("12a3");
    // The paste stops at "a", and the two digits already accepted stay and reach the record as the
    // number 12.
    driver.call([&] { WMCallActiveWindow(WindowEvent::Paste); });
    EXPECT_EQ(window.text("Copie"), "12");
    EXPECT_EQ(data.copy, 12);

    window.enter("PASS", "segreto");
    driver.key("Shift+Home");
    driver.call([&] { WMCallActiveWindow(WindowEvent::Copy); });
    // The clipboard still holds what was put there for the paste, although the password was
    // selected and copied.
    EXPECT_EQ(driver.clipboard(), "12a3");
    EXPECT_EQ(data.pass.view(), "segreto");

    // A text set by the program is cut to the twelve characters that fit, not refused like typing.
    Item(dialog, "PASS"_cc).set("una parola troppo lunga");
    EXPECT_EQ(data.pass.view(), "una parola t");
}

TEST_F(EditText, ANumberTooLargeLeavesTheRecordAsItWas) {
    data.copy = 7;
    Item(dialog, "DATA"_cc).load();
    window.enter("Copie", "40000");
    // Asks for the fields to be written to the record; 40000 doesn't fit the number there, so the
    // 7 stays.
    WMGetSelection(dialog);
    EXPECT_EQ(data.copy, 7);
}

TEST_F(EditText, DeleteAloneMarksTheDialogModified) {
    data.code = "A";
    Item(dialog, "DATA"_cc).load();
    // Drops the notices from opening and loading, so that the list below begins with the one for
    // Home.
    heard.clear();
    driver.key("Home");
    EXPECT_EQ(WMGetModified(dialog), Modified::None);

    driver.key("Delete");
    EXPECT_EQ(WMGetModified(dialog), Modified::Text);
    driver.type("b");
    // Home gives the first notice. Delete removes the only character and gives Emptied and Edited;
    // the "b" then gives Filled and Edited.
    EXPECT_EQ(heard, (std::vector{WSelectionChanged, WFieldEmptied, WFieldEdited, WFieldFilled, WFieldEdited}));
    window.enter("NOTE", "");
    EXPECT_EQ(take_choices(), Lines{"DATA 0 1"});
}

TEST_F(EditText, AHiddenItemLoadsWithoutDrawing) {
    Item(dialog, "NOTE"_cc).hide();
    driver.settle();
    data.note = "Pagamento a vista";
    Item(dialog, "NOTE"_cc).load();
    EXPECT_EQ(driver.texts(window.window(), window.item("NOTE").rect), Lines{});

    Item(dialog, "NOTE"_cc).show();
    driver.settle();
    EXPECT_EQ(driver.texts(window.window(), window.item("NOTE").rect), (Lines{"Note", "Pagamento a vista"}));
}

TEST_F(EditText, TheProcedureMayCloseTheWindowOnAnyNotice) {
    react = [](const DialogEvent& event) {
        // Typing into an empty field sends WFieldFilled first and WFieldEdited after it, so the
        // dialog closes between the two, in the middle of handling the key.
        if (event.operation == WFieldFilled)
            WMCloseDialog(event.dialog);
        return ok;
    };
    driver.type("a");
    EXPECT_TRUE(dialog.closed);
}

TEST(StoredText, FitsItsRoom) {
    using enum TextStorage;
    const struct {
        TextStorage storage;
        std::string_view text, bytes, loaded;
    } cases[] = {
        {Padded, "ab", "ab  ", "ab"},
        {Padded, "abcdef", "abcd", "abcd"},
        {Terminated, "abcdef", "abc\0"sv, "abc"},
        {Counted, "abcdef", "\3abc", "abc"},
        {Integer, "", "\0\0\0\0"sv, "0"},
        {Integer, "-2147483648", "\0\0\0\x80"sv, "-2147483648"},
        {Integer, "2147483648", "\1\1\1\1", "16843009"},
        {Integer, "1x", "\1\1\1\1", "16843009"},
    };
    for (const auto& [storage, text, bytes, loaded] : cases) {
        // The room is filled with ones, so that a refused number can be told from a stored one:
        // 2147483648 is one too large and "1x" is no number, and both leave four ones, which read
        // as 16843009. An empty text is stored as 0. Terminated and Counted give up one of the
        // four bytes to the zero or the count.
        ByteVector room(4, 1);
        store_text(storage, room, text);
        EXPECT_EQ(text_of(room), bytes) << text;
        EXPECT_EQ(load_text(storage, room), loaded) << text;
    }
}

} // namespace
