/*
 * Checks how fonts are chosen and measured and how text is placed, wrapped, fitted and remembered
 * on the sheet. A font scope changes the current font of the port and puts the former one back, so
 * nested scopes build on each other. Most drawing tests use a font of fixed width, which lets the
 * expected positions be worked out from the number of characters. They then look at the inked
 * pixels, at the texts that the surface recorded, or at both.
 */
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/text.h"
#include "tests/framework/ui/graphics/sheet.h"

namespace {

using testing::ElementsAre;
using Fonts = Sheet;
using TextDrawing = Sheet;

constexpr FontSpec typewriter{FontNumber::Courier, FontStyle::Plain, 15};
// Each character takes 0.6 of the size, 15 * 0.6 = 9, so twenty characters measure 180.
constexpr int typewriter_width = 9;

TEST_F(Fonts, AreFoundByNameAndByFaceInAnyCase) {
    EXPECT_EQ(GXFindFontByName("ESTELLA12"), FontNumber::Estella12);
    EXPECT_EQ(GXFindFontByFace("courier new"), FontNumber::Courier);
    // A part of a name is no match: the whole must agree, apart from case.
    EXPECT_EQ(GXFindFontByName("estella1"), std::nullopt);
    EXPECT_EQ(GXGetFontFace(FontNumber{39}).face, "System");
    EXPECT_EQ(GXGetFontName(FontNumber::Code39), "code39");
    // A font may have a name and a number without being installed, and loading the private fonts
    // still succeeds.
    EXPECT_FALSE(is_font_present(FontNumber::Code39));
    EXPECT_OK(GXLoadPrivateFonts());
}

TEST_F(Fonts, ASpecChangesOnlyWhatItNames) {
    const FontScope base({FontNumber::Estella12, FontStyle::Italic, default_font_size});
    EXPECT_EQ(GXGetFontDesc(), (FontSpec{FontNumber::Estella12, FontStyle::Italic, -15}));
    {
        // A style replaces the one before it and is not added to it, so Italic is gone inside this
        // scope.
        const FontScope bold({.style = FontStyle::Bold});
        const FontScope other({.number = FontNumber::Times});
        EXPECT_EQ(GXGetFontDesc(), (FontSpec{FontNumber::Times, FontStyle::Bold, -15}));
    }
    GXCreateFont();
    EXPECT_EQ(GXGetFontDesc(), (FontSpec{FontNumber::Estella12, FontStyle::Italic, -15}));
}

TEST_F(Fonts, FieldsCanBeMeasuredInMs) {
    for (const int number : {1, 3, 10, 11, 17, 24, 26}) {
        // The text has 20 characters, with ù and € counting once each. In these fonts every one of
        // them must be as wide as an M, or fields sized by their number of characters would cut
        // their contents.
        const FontScope font({static_cast<FontNumber>(number), FontStyle::Plain, 12});
        EXPECT_EQ(GXTextWidth("il più WM 1.234,50 €"_w), 20 * GXCharWidth('M')) << number;
    }
}

TEST_F(Fonts, SizesArePointsOnAPageWhileScalingIsOn) {
    GXSetPointScaling(true);
    GXCreateFont({FontNumber::Geneva, FontStyle::Bold, 12});
    // The sheet is no page, so the size stays 12 even with scaling on. Sizes are reported as
    // negative numbers.
    EXPECT_EQ(GXGetFontDesc().size, -12);

    const auto pdf = Surface::on_pdf(sandbox_path("page.pdf"), {595, 842}, 600);
    Port page(*pdf);
    const PortScope on_page(page);
    GXCreateFont({FontNumber::Courier, FontStyle::Plain, 12});
    GXCreateFont({.style = FontStyle::Bold});
    // On the page 12 points are 12 * 600 / 72 = 100 pixels. The second call names only a style and
    // must keep the 100 without scaling it again.
    EXPECT_EQ(GXGetFontDesc().size, -100);
    EXPECT_EQ(GXTextWidth("1234567890"), 600) << "ten characters to the inch";
    {
        const FitTextScope fit("1234567890", {0, 0, 305, 100});
        EXPECT_EQ(fit.mode(), FitMode::SmallerFont);
        // At size 50 ten characters measure 300, which fits in 305; at 51 they would need 306.
        EXPECT_EQ(GXGetFontDesc().size, -50);
    }
    // Scaling is not tied to a scope, so the test turns it off itself.
    GXSetPointScaling(false);
}

TEST_F(TextDrawing, AStringLiesAtThePenAndMovesIt) {
    const FontScope font(typewriter);
    const FontMetrics metrics = GXGetFontMetrics();
    const struct {
        TextAnchor anchor;
        Point corner;
        int pen;
    } cases[] = {
        {TextAnchor::Start, {100, 100 - metrics.ascent}, 136},
        {TextAnchor::Right | TextAnchor::Top, {64, 100}, 64},
        {TextAnchor::Center | TextAnchor::Bottom, {82, 100 - metrics.text_height()}, 100},
        {TextAnchor::Right | TextAnchor::Center | TextAnchor::Top, {100, 100}, 136},
    };
    for (const auto& test : cases) {
        GXEraseRect(wide_rect);
        GXMoveTo({100, 100});
        EXPECT_EQ(GXDrawStringF(test.anchor, "HH%d", 88), 4);
        const Rect cell = Rect::at(test.corner, {4 * typewriter_width, metrics.text_height()});
        // The ink of a letter may run one pixel over the side of its cell, while the recorded
        // bounds must match exactly.
        EXPECT_TRUE(cell.inset(-1, 0).contains(inked_area()));
        EXPECT_EQ(surface.texts_in(wide_rect).at(0).bounds, cell);
        EXPECT_EQ(GXGetPen().x, test.pen);
    }
}

TEST_F(TextDrawing, WrapsAtBlanksAndLineBreaks) {
    const FontScope font(typewriter);
    const auto lines = [](std::string_view text) { return wrap_text(text, 10 * typewriter_width); };
    EXPECT_THAT(lines(""), ElementsAre(""));
    // Blanks at a break stay on the line before, even beyond the width: the first line holds 13
    // characters where 10 fit.
    EXPECT_THAT(lines("Ferramenta   Alfa & Beta"), ElementsAre("Ferramenta   ", "Alfa & ", "Beta"));
    // A return followed by a line feed is one break, two returns are two, and a break at the end
    // opens one more empty line.
    EXPECT_THAT(lines("a\r\nb\r\rc\n"), ElementsAre("a", "b", "", "c", ""));
    EXPECT_THAT(lines("IT precipitevolmente"), ElementsAre("IT ", "precipitev", "olmente"));
    // At least one character goes on each line, so that even a width of 0 comes to an end.
    EXPECT_THAT(wrap_text("ab", 0), ElementsAre("a", "b"));
}

TEST_F(TextDrawing, ABoxErasesAlignsMasksAndClips) {
    const FontScope font(typewriter);
    const Rect box{10, 10, 110, 30};
    GXDrawTextBox("prima", box);
    GXDrawTextBox("abc", box, TextBoxFlags::Masked | TextBoxFlags::Right);
    // The second box erased the first text, and the record holds the mask in place of what was
    // typed.
    ASSERT_THAT(texts(), ElementsAre("***"));
    EXPECT_EQ(surface.texts_in(box)[0].bounds.right, box.right);

    // The line is 29 * 9 = 261 pixels long in a box of 100.
    GXDrawTextBox("WWWW WWWW WWWW WWWW WWWW WWWW", box, TextBoxFlags::OneLine);
    EXPECT_TRUE(box.contains(inked_area()));
}

TEST_F(TextDrawing, FittingTightensFirstThenShrinksThenGivesUp) {
    const FontScope font(typewriter);
    const std::string text(20, 'A');
    // The text needs 180. Down to 140, two pixels less for each character, tightening is enough;
    // 120 would take three, so the font shrinks. At 12 nothing readable fits and the text is left
    // as it was.
    const std::pair<int, FitMode> cases[] = {{180, FitMode::Unchanged},
                                             {170, FitMode::Tightened},
                                             {140, FitMode::Tightened},
                                             {120, FitMode::SmallerFont},
                                             {12, FitMode::Unchanged}};
    for (const auto& [width, mode] : cases) {
        {
            GXEraseRect(wide_rect);
            const FitTextScope fit(text, {0, 0, width, 20});
            EXPECT_EQ(fit.mode(), mode) << width;
            GXMoveTo({0, 20});
            GXDrawString(text);
            // An unchanged text may be wider than its box, so only the fitted ones are measured.
            if (mode != FitMode::Unchanged) {
                EXPECT_LE(inked_area().right, width + 2);
            }
        }
        // The end of the scope must give back both the spacing and the font.
        EXPECT_EQ(GXTextWidth(text), 180);
    }
}

TEST_F(TextDrawing, TheSurfaceKnowsWhichTextsStillShow) {
    const auto draw = [](std::string_view text, Point at) {
        GXMoveTo(at);
        GXDrawString(text);
    };
    draw("terzo", {10, 60});
    draw("primo", {10, 30});
    draw("coperto", {100, 60});
    {
        const FontScope larger({.size = 20});
        draw("secondo", {100, 30});
    }
    {
        const ClipScope elsewhere({0, 0, 20, 40});
        // Only a part of this copy passes the clip, and it lies on the first one, so the text must
        // still be listed once and whole. The next text falls outside the clip and is not listed
        // at all.
        draw("primo", {10, 30});
        draw("tagliato", {10, 90});
    }
    // Inverting keeps a text legible and on the list; the fill after it covers "coperto" and takes
    // it off.
    GXInvertRect({0, 0, 90, 70});
    GXFillRect({95, 45, 200, 70}, red);
    // The order is that of reading, by rows and then from the left, not that of drawing.
    EXPECT_THAT(texts(), ElementsAre("primo", "secondo", "terzo"));
    EXPECT_THAT(texts({0, 40, 300, 70}), ElementsAre("terzo"));
}

} // namespace
