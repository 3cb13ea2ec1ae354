/*
 * Drives an edit field through real keys, clicks and clipboard commands and compares what it
 * holds, shows and answers. open() sets up the one field in the window, and can be called again to
 * start afresh; handle() then passes on the window's events and keeps the field's latest answer to
 * a key in result. state() turns text, caret and selection into one string, so that a step can be
 * checked at a glance. The mouse cases depend on a typewriter font, in which a column number gives
 * a pixel position.
 */
#include "framework/runtime/fields/checks.h"
#include "framework/ui/controls/edit_field.h"
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/shell/event_loop.h"
#include "tests/framework/ui/controls/control_window.h"

namespace {

using testing::ElementsAre;

constexpr FontSpec typewriter{FontNumber::Courier, FontStyle::Plain, 15};
// Both the width given in open() and the positions from before_column() are multiples of this, so
// it has to match the advance of the typewriter font.
constexpr int character_width = 9;

class FieldInWindow : public ControlWindow {
protected:
    /// Ten characters wide.
    void open(int max_length, std::string_view text, EditAttributes attributes = {}, EditSyntax syntax = {},
              int height = 24) {
        // Ten columns of 9 pixels and 8 more make 98, which leaves 4 pixels at either side of the
        // text.
        EFInit(field, Rect::at({10, 10}, {10 * character_width + 8, height}), {}, max_length, attributes, syntax,
               {typewriter});
        EFSetOwner(field, window);
        EFOpen(field);
        // KeepModified lets the field start out unmodified although text has just been put into
        // it.
        EFSetText(field, text, SetTextFlags::CaretAtEnd | SetTextFlags::KeepModified);
    }

    void handle(WindowEvent event, Arg, Arg second) override {
        const bool shift = has(current_event().modifiers, Modifiers::Shift);
        switch (event) {
            case WindowEvent::Update: EFRedraw(field); break;
            case WindowEvent::MouseDown: EFClick(field, current_event().where, shift); break;
            case WindowEvent::Key: result = EFTypeChar(field, key_character(second.integer()), shift); break;
            case WindowEvent::EditKey: result = EFTypeKey(field, key_edit_key(second.integer()), shift); break;
            default: break;
        }
    }

    /// With the caret as '|', or the selection in brackets.
    std::string state() const {
        // The closing mark goes in first, because inserting the opening one would shift the end
        // offset: with 3 to 4 selected, "Forlì" becomes "Forl]ì" and then "For[l]ì". Conversion to
        // UTF-8 comes last, since there "ì" takes two bytes and the offsets would no longer fit.
        const EditSelection selection = EFGetSelection(field);
        std::string text = field.text;
        text.insert(selection.end, selection.length > 0 ? "]" : "|");
        return to_utf8(selection.length > 0 ? text.insert(selection.start, "[") : text);
    }

    // The 14 is the field's left edge at 10 plus its margin of 4, so column 2 lies at x 32. Lines
    // are 17 pixels apart.
    static Point before_column(int column, int line = 0) { return {14 + column * character_width, 20 + 17 * line}; }

    EditField field;
    KeyResult result = KeyResult::Handled;
};

TEST_F(FieldInWindow, KeysMoveSelectAndDelete) {
    open(20, "Forlì   "_w);
    // Each step goes on from the state the one before left. The spaces after "Forlì" don't count
    // as text, so the caret starts right behind the "ì". Left and Right with a selection only
    // collapse it to that side, and Delete at the end of the text is handled without a beep.
    const std::pair<const char*, const char*> steps[] = {
        {"Left", "Forl|ì"},      {"Shift+Left", "For[l]ì"}, {"Shift+Home", "[Forl]ì"},
        {"Right", "Forl|ì"},     {"Backspace", "For|ì"},    {"Delete", "For|"},
        {"Delete", "For|"},      {"Home", "|For"},          {"Shift+Right", "[F]or"},
        {"M", "M|or"},           {"Shift+End", "M[or]"},    {"Left", "M|or"},
        {"Shift+Backspace", "|"}};
    for (const auto& [key, expected] : steps) {
        driver.key(key);
        EXPECT_EQ(state(), expected) << key;
        EXPECT_EQ(result, KeyResult::Handled);
    }
    EXPECT_EQ(driver.take_beeps(), 0);
    driver.key("Backspace");
    EXPECT_EQ(result, KeyResult::NothingToDelete);
    // These keys are left for the window to use, and together with the refused Backspace they
    // cause a single beep.
    for (const char* key : {"Tab", "Return", "Escape", "Down", "PageUp"}) {
        driver.key(key);
        EXPECT_EQ(result, KeyResult::NotForField) << key;
    }
    EXPECT_EQ(driver.take_beeps(), 1);
}

TEST_F(FieldInWindow, AFullFieldBeepsUnlessSomethingIsSelected) {
    open(5, "", EditAttributes::UpperCase);
    // The sixth character finds five in place and is refused. Selecting offsets 1 to 3 then makes
    // room: "BC" gives way to "X", leaving four characters. The accented letter isn't raised to
    // upper case.
    driver.type("abcdèf");
    EXPECT_EQ(result, KeyResult::Full);
    EXPECT_EQ(driver.take_beeps(), 1);
    EFSelect(field, 1, 3);
    driver.type("x");
    EXPECT_THAT(driver.texts(window), ElementsAre("AXDè"));

    std::array<char, 6> stored;
    // The count returned is that of the text, while the rest of the array is filled with spaces.
    EXPECT_EQ(EFGetText(field, stored), 4);
    EXPECT_EQ(std::string_view(stored.data(), stored.size()), "AXDè  "_w);
}

TEST_F(FieldInWindow, EveryChangeCountsAndAReadOnlyFieldRefusesThemAll) {
    const std::function<void()> changes[] = {
        [&] { driver.type("x"); },
        [&] { driver.key("Delete"); },
        [&] { driver.key("Backspace"); },
        [&] { driver.key("Shift+Backspace"); },
        [&] { EFClipboard(field, EditCommand::Cut); },
        [&] { EFClipboard(field, EditCommand::Paste); },
        [&] { EFClipboard(field, EditCommand::Clear, true); },
    };
    for (const auto& change : changes) {
        for (const bool read_only : {true, false}) {
            SCOPED_TRACE(&change - changes);
            // Set anew for every round, because Cut leaves "c" on the clipboard; the Paste after
            // it would then replace the selected "c" with another "c", and the text would look
            // untouched.
            driver.set_clipboard("z");
            open(10, "abc");
            EFSetReadOnly(field, read_only);
            // Selects the "c", so that each of the changes has something to remove or replace.
            driver.key("Shift+Left");
            EXPECT_FALSE(EFModified(field));
            change();
            EXPECT_EQ(EFGetText(field) == "abc", read_only);
            EXPECT_EQ(EFModified(field), !read_only);
            EXPECT_EQ(driver.take_beeps(), read_only ? 1 : 0);
        }
    }
}

TEST_F(FieldInWindow, APasteIsCheckedLikeTypingAndStopsAtTheFirstRefusal) {
    CKInit();
    driver.set_clipboard("12a3");
    open(10, "", {}, {char_check::digit});
    // "1" and "2" pass the digit check and "a" ends the paste, so the "3" behind it isn't tried.
    EXPECT_EQ(EFClipboard(field, EditCommand::Paste), KeyResult::Refused);
    EXPECT_EQ(state(), "12|");

    open(10, "");
    // Refusing "2" stops the same clipboard text after "1". The control character in the next
    // paste likewise lets "x" in and keeps "y" out.
    field.accepts = [](char character) { return character != '2'; };
    EFClipboard(field, EditCommand::Paste);
    driver.set_clipboard("x\by");
    EFClipboard(field, EditCommand::Paste);
    EXPECT_EQ(state(), "1x|");
}

TEST_F(FieldInWindow, TheCharacterFilterTakesItsKeys) {
    // A filter result of 0 lets the character go on into the field; another value takes it away
    // and becomes the key's result. The filter is set for no field in particular, so it has to be
    // removed again before the test ends.
    EFSetCharFilter([](int kind, char character) { return kind == 5 && character == '+' ? -1 : 0; });
    open(10, "", {}, {.filter_kind = 5});
    driver.type("1+");
    EFSetCharFilter({});
    EXPECT_EQ(result, KeyResult{-1});
    EXPECT_EQ(state(), "1|");
}

TEST_F(FieldInWindow, APasswordIsNeitherShownNorCopied) {
    open(10, "visibile");
    // Leaves a known text on the clipboard, by which the password's Copy and Cut are later seen to
    // have put nothing there.
    EFClipboard(field, EditCommand::Copy, true);
    EXPECT_EQ(state(), "visibile|");

    open(10, "segreto", EditAttributes::Password);
    EFClipboard(field, EditCommand::Copy, true);
    EFClipboard(field, EditCommand::Cut, true);
    EXPECT_EQ(driver.clipboard(), "visibile");
    EXPECT_THAT(driver.texts(window), ElementsAre("*******"));
    EFClose(field);
    // "chiuso" has six letters and gets six stars, so the trailing spaces don't show in a closed
    // field either.
    EFDrawText(field, "chiuso  ", true);
    EXPECT_THAT(driver.texts(window), ElementsAre("******"));
}

TEST_F(FieldInWindow, AMarkIsSetByAnyCharacterAndClearedBySpace) {
    open(1, "", EditAttributes::Mark);
    driver.type("x");
    // A mark is stored as two bytes although the field's maximum is 1, and it still counts as one
    // filled character.
    EXPECT_EQ(EFGetText(field), "\xA4\xA4");
    EXPECT_EQ(EFLength(field, EditLength::Filled), 1);
    driver.type(" ");
    EXPECT_EQ(EFGetText(field), "");
}

TEST_F(FieldInWindow, TheMousePlacesTheCaretAndSelects) {
    open(20, "via Roma");
    // Three pixels into a cell of nine is nearer to its left edge, so the caret goes before the
    // "a".
    driver.click(window, before_column(2) + Point{3, 0});
    EXPECT_EQ(state(), "vi|a Roma");
    driver.drag(window, before_column(6), before_column(1));
    EXPECT_EQ(state(), "v[ia Ro]ma");
    driver.double_click(window, before_column(5));
    EXPECT_EQ(state(), "via [Roma]");
    driver.hold(ModifierKeys::Shift);
    // Shift extends from the start of the word that the double click selected, offset 4, back to
    // 0.
    driver.click(window, before_column(0));
    EXPECT_EQ(state(), "[via ]Roma");
}

TEST_F(FieldInWindow, ALongTextScrollsToKeepTheCaretInView) {
    open(40, "");
    driver.type("0123456789abcdefghij");
    // With 20 characters typed and ten in view, the field has scrolled by ten, so column 1 on
    // screen is offset 11 in the text. After Home the same click gives offset 1.
    driver.click(window, before_column(1));
    EXPECT_EQ(state(), "0123456789a|bcdefghij");
    driver.key("Home");
    driver.click(window, before_column(1));
    EXPECT_EQ(field.caret, 1);
}

TEST_F(FieldInWindow, ATallFieldWrapsAndScrollsByLines) {
    // A height of 42 is two lines of 17 and the margins. The text breaks into "consegna ", "solo
    // al " and "mattino", and the caret at the end brings the last two into view.
    open(512, "consegna solo al mattino", {}, {}, 42);
    EXPECT_THAT(driver.texts(window), ElementsAre("solo al ", "mattino"));
    driver.click(window, before_column(2, 0));
    // End stops before the space at which the line was broken. Left from the start of that line
    // crosses into the one above and scrolls it into view.
    driver.key("End");
    EXPECT_EQ(state(), "consegna solo al| mattino");
    driver.key("Home");
    driver.key("Left");
    EXPECT_THAT(driver.texts(window), ElementsAre("consegna ", "solo al "));
}

TEST_F(FieldInWindow, ClosedFieldsShowTheirKind) {
    using enum EditAttributes;
    open(512, "consegna solo al mattino", {}, {}, 60);
    EFSelect(field, 4, 13);
    // EFDrawStatic is given no window, so the current port decides where it draws.
    const PortScope port(window);
    int top = 10;
    for (const EditAttributes kind :
         {None, Protected, Protected | Hatched, Protected | Dimmed, GreyFrame, NoFrame, Mark}) {
        EFDrawStatic({130, top, 300, top + field_height() - 2}, kind, kind == Mark ? "\xA4\xA4" : "Ferramenta Alfa  ");
        top += 30;
    }
    keep_screenshot("edit_fields");
    // Seven kinds are drawn, but the mark yields no text, which leaves six. The rectangle starts
    // at x 130 to keep out the open field on the left.
    EXPECT_EQ(driver.texts(window, Rect{130, 0, 300, 300}), std::vector<std::string>(6, "Ferramenta Alfa"));
    EXPECT_EQ(driver.pixel(window, {290, 20}), system_color(SystemColor::Field));
    EXPECT_EQ(driver.pixel(window, {290, 50}), system_color(SystemColor::Window));
}

} // namespace
