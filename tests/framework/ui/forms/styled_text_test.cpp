/*
 * Checks the drawing of text with escapes that begin with a bar, and a list of numbered rectangles
 * looked up by point. GXDrawStyledText returns -1 once the whole text is drawn, or else the index
 * from which the next call has to go on. Drawing goes to the current port, whose font is the one a
 * text starts with.
 */
#include "framework/platform/application.h"
#include "framework/ui/forms/styled_text.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/port.h"
#include "tests/support/testing.h"

namespace {

class StyledText : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the port needs its surface, and
    // the scope needs the port.
    const platform::Application application{platform::Application::Display::None};
    Surface surface{{400, 200}};
    Port port{surface};
    const PortScope scope{port};
};

TEST_F(StyledText, EscapesChangeTheFontAndTakeNoRoom) {
    EXPECT_EQ(GXDrawStyledText("|f008|h010|nFatturare a", 0, {0, 0, 400, 40}), -1);
    // A bar before a letter that is no escape is dropped, and the letter is text.
    const Rect below{0, 100, 400, 140};
    EXPECT_EQ(GXDrawStyledText("|xyz", 0, below), -1);
    std::string drawn;
    for (const DrawnText& text : surface.texts_in(below))
        drawn += text.text;
    EXPECT_EQ(drawn, "xyz");
}

TEST_F(StyledText, ALineThatBeginsWithAnEscapeIsAsTallAsItsOwnFont) {
    const int port_height = GXGetFontMetrics().line_height;
    int small_height = 0;
    {
        const FontScope small(FontSpec{.size = Int16(8)});
        small_height = GXGetFontMetrics().line_height;
    }
    // The two checks below tell the fonts apart only if the rectangle is too low for the port's
    // font.
    ASSERT_LT(small_height, port_height);
    EXPECT_EQ(GXDrawStyledText("|h008Nota", 0, {0, 0, 400, small_height}), -1);
    EXPECT_EQ(GXDrawStyledText("Nota|h008", 0, {0, 0, 400, small_height}), 0) << "here the port's font counts";
}

TEST_F(StyledText, WhatDoesNotFitIsLeftForTheNextRectangle) {
    const std::string text = "|bPrima riga di un testo che va a capo più volte in un rettangolo stretto";
    const int rest = GXDrawStyledText(text, 0, {0, 0, 120, 30});
    // Guards the index below, which would fall outside the text for -1 or 0.
    ASSERT_GT(rest, 0);
    EXPECT_EQ(text[rest - 1], ' ') << "it breaks after a blank";
    EXPECT_EQ(GXDrawStyledText(text, rest, {0, 0, 400, 200}), -1);
}

TEST(HotSpots, FindsByPointAndKeepsItsCapacity) {
    HotSpots spots(2);
    spots.add({0, 0, 10, 10}, 1);
    spots.add({10, 0, 20, 10}, 2);
    spots.add({20, 0, 30, 10}, 3);
    EXPECT_EQ(spots.count(), 2) << "a full list stays as it is";
    EXPECT_EQ(spots.find({5, 5}), 1);
    EXPECT_EQ(spots.find({10, 5}), 2) << "the right edge is outside";
    EXPECT_EQ(spots.find({5, 10}), 0) << "so is the bottom";
    // Removing a number that is not in the list changes nothing.
    spots.remove(7);
    EXPECT_EQ(spots.count(), 2);
    spots.remove(1);
    EXPECT_EQ(spots.find({5, 5}), 0);
    EXPECT_EQ(spots.find({15, 5}), 2);
}

} // namespace
