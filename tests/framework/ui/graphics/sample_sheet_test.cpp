/*
 * Draws one sheet of colours, patterns, bevels, a picture and texts, both on a screen surface and
 * on PDF pages, and checks dots in the first case and extracted text in the second. Coordinates
 * are given in screen pixels and multiplied by a unit, so the same sheet serves both resolutions.
 * Further tests make the writing of a PDF fail, and draw controls over one another in different
 * states to see that no trace remains.
 */
#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/pictures.h"
#include "framework/ui/graphics/text.h"
#include "tests/framework/ui/graphics/sheet.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace {

using testing::HasSubstr;
using SampleSheet = Sheet;

/// `unit` is the number of dots for each pixel of the screen.
void draw_sample(int unit) {
    const auto at = [unit](int left, int top, int width, int height) {
        return Rect::at({left * unit, top * unit}, {width * unit, height * unit});
    };
    for (std::int16_t color = 0; color < 13; ++color)
        GXFillRect(at(10 + 40 * color, 10, 36, 30), GXGetColor(ColorNumber{color}));
    for (int pattern = 0; pattern < 5; ++pattern)
        GXPaintPattern(at(10 + 40 * pattern, 50, 36, 30), GXPatternBits(StockPattern{pattern}));
    GXFillRect(at(210, 46, 170, 38), GXGetColor(ColorNumber::LightGrey));
    GXDrawBevel(at(220, 50, 40, 30), BevelFlags::Raised);
    GXDrawBevel(at(270, 50, 40, 30), BevelFlags::Sunken);
    GXDrawBevel(at(320, 50, 40, 30), BevelFlags::Etched | BevelFlags::Thin);
    GXFrameRoundRect(at(390, 50, 60, 30), 16 * unit, 16 * unit);

    ByteVector picture;
    ASSERT_OK(picture_from_bmp_data(small_bmp(), picture));
    ASSERT_OK(GXDrawPicture(picture, at(470, 50, 60, 60), 0, PictureFlags::Fit));

    const FontScope font({FontNumber::Times, FontStyle::Plain, static_cast<std::int16_t>(16 * unit)});
    GXDrawTextBox("Società Ferramenta Alfa & Figli, via dell'Università 12, Forlì"_w, at(10, 100, 200, 60));
    GXDrawTextBox("1.234,50 €"_w, at(220, 100, 200, 20), TextBoxFlags::Right);
    {
        // The clip ends at x = 70. The text is longer, and the screen test expects the dots from
        // 70 to 95 to be blank.
        const ClipScope clip(at(10, 170, 60, 20));
        GXMoveTo(at(10, 170, 0, 0).top_left());
        GXDrawString("Tagliato dal margine", TextAnchor::Top);
    }
    for (const int width : {170, 110}) {
        const Rect box = at(width == 170 ? 100 : 300, 170, width, 20);
        // The font is fitted to the box and holds until the end of the pass, so the wide and the
        // narrow box each get their own size.
        const FitTextScope fit("Ritenuta d'acconto versata.", box);
        GXDrawTextBox("Ritenuta d'acconto versata.", box.inset(-1, 0), TextBoxFlags::OneLine);
        GXFrameRect(box.inset(-2, -2));
    }
}

TEST_F(SampleSheet, OnTheScreen) {
    draw_sample(1);
    keep_screenshot("drawing");
    // Right and bottom edges are outside: the fourth colour spans 130 to 165 and 10 to 39, so
    // {165, 39} is red while {166, 39} and {165, 40} are white. The picture's two by two pixels
    // are stretched to 30 dots each.
    const std::pair<Point, Color> expected[] = {
        {{130, 10}, red},         {{165, 39}, red},         {{166, 39}, white_color},     {{165, 40}, white_color},
        {{90, 50}, black_color},  {{91, 50}, white_color},  {{221, 51}, white_color},     {{258, 78}, {128, 128, 128}},
        {{390, 50}, white_color}, {{420, 50}, black_color}, {{271, 51}, {128, 128, 128}}, {{472, 52}, red},
        {{527, 52}, green},       {{472, 107}, blue},
    };
    for (const auto& [point, color] : expected)
        EXPECT_EQ(surface.pixel(point), color) << point.x << ", " << point.y;
    // Stops at 96 because the frame around the first fitted text begins at 98.
    EXPECT_THAT(pixels({70, 170, 96, 190}), testing::Each(std::string(26, '.')));
}

TEST_F(SampleSheet, OnAPdfGivesItsTextsBack) {
    // 288 dots per inch are four for each point, so a page of 595 by 842 points has four times as
    // many dots each way, and the sheet is drawn with a unit of 4.
    const auto pdf = Surface::on_pdf(sandbox_path("sheet.pdf"), {595, 842}, 288);
    ASSERT_TRUE(pdf);
    Port page(*pdf);
    const PortScope on_page(page);
    EXPECT_EQ(GXGetScreenRect(), (Rect{0, 0, 595 * 4, 842 * 4}));
    draw_sample(4);
    ASSERT_TRUE(pdf->new_page());
    GXDrawTextBox("Seconda pagina", {100, 100, 2000, 200});
    // The file has to be finished before pdftotext reads it.
    ASSERT_TRUE(pdf->finish());

    const std::string text = run_program({"pdftotext", "sheet.pdf", "-"}).output;
    // The long text breaks over lines, so only pieces that stay on one line are looked for. The
    // form feed is what pdftotext puts between pages.
    for (const char* part :
         {"Società Ferramenta Alfa &", "Forlì", "1.234,50 €", "d'acconto versata.", "\fSeconda pagina"})
        EXPECT_THAT(text, HasSubstr(part));
}

TEST_F(SampleSheet, APdfThatCannotBeWrittenSaysSo) {
    EXPECT_FALSE(Surface::on_pdf(sandbox_path("missing/sheet.pdf"), {595, 842}, 300));
    // Opening /dev/full succeeds, but writing to it fails for lack of space, so the error comes
    // out in finish.
    EXPECT_FALSE(Surface::on_pdf("/dev/full", {595, 842}, 300)->finish());
}

TEST_F(SampleSheet, APdfCutShortByAFullDiskIsNoSuccess) {
    // A quota of 16 KB: the write that crosses it is cut short, as on a disk that fills up.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    limit.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Starts as true, so the check at the end holds only if finish itself answers false.
    bool finished = true;
    {
        const auto pdf = Surface::on_pdf(sandbox_path("sheet.pdf"), {595, 842}, 288);
        ASSERT_TRUE(pdf);
        Port page(*pdf);
        const PortScope on_page(page);
        for (int sheet = 0; sheet < 12; ++sheet) {
            draw_sample(4);
            ASSERT_TRUE(pdf->new_page());
        }
        finished = pdf->finish();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(finished);
    EXPECT_LE(std::filesystem::file_size(sandbox_path("sheet.pdf")), 16u * 1024);
}

void draw_controls(int left, ControlState state) {
    const auto at = [left](int top, Size size) { return Rect::at({left, top}, size); };
    draw_push_button(at(30, push_button_size("Annulla")), "Annulla", state);
    draw_push_button(at(66, push_button_size("Accetta")), "Accetta", state | ControlState::Default);
    draw_check_box(at(102, check_box_size("Stampa")), "Stampa", state);
    draw_check_box(at(126, check_box_size("Stampa")), "Stampa", state | ControlState::Checked);
    draw_radio_button(at(150, check_box_size("Tutte")), "Tutte", state);
    draw_radio_button(at(174, check_box_size("Tutte")), "Tutte", state | ControlState::Checked);
    draw_pop_up_box(at(204, pop_up_box_size("Codice IVA")), "Codice IVA", state);
    draw_control(ControlShape::EditFrame, at(236, {100, field_height()}), state);
    draw_control(ControlShape::ListHeader, at(268, {100, 20}), state);
    draw_control(ControlShape::Tick, at(268, {20, 20}), state);
    // The column's position also serves as a value: columns at 24, 156, 288 and 420 give 4, 31, 57
    // and 84 here, and the scroll bar below takes the position itself within 0 to 500.
    draw_progress_bar(at(298, {100, 14}), left / 5);
    draw_scroll_bar({at(322, {110, 16}), false, left, 0, 500, 200}, !has(state, ControlState::Disabled),
                    has(state, ControlState::Pressed) ? ScrollPart::Thumb : ScrollPart::None);
}

TEST_F(SampleSheet, AControlInAnyStateCoversItselfInAnyOther) {
    using enum ControlState;
    surface.resize({560, 370}, 2);
    GXSetBackColor(system_color(SystemColor::Window));
    GXEraseRect(wide_rect);
    draw_group_frame({8, 6, 552, 352}, "Controlli");
    draw_control(ControlShape::SizeGrip, {544, 354, 560, 370});
    const auto draw_all = [](std::array<ControlState, 4> states) {
        for (std::size_t column = 0; column < states.size(); ++column)
            draw_controls(24 + 132 * static_cast<int>(column), states[column]);
    };
    draw_all({Normal, Focused, Pressed, Disabled});
    keep_screenshot("control_states");
    const ByteVector first = surface.snapshot().to_png();
    // The reversed order puts Disabled over Normal and Pressed over Focused, and the other way
    // round. Drawing the first order again must then give the same image, which fails if a state
    // leaves dots that another does not cover.
    draw_all({Disabled, Pressed, Focused, Normal});
    draw_all({Normal, Focused, Pressed, Disabled});
    EXPECT_TRUE(surface.snapshot().to_png() == first);
}

} // namespace
