#include "app/print/label_barcodes.h"
#include "framework/platform/application.h"
#include "framework/ui/graphics/shapes.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::HasSubstr;

TEST(LabelBarcodes, SizeCodesAndTheCode39Text) {
    const std::pair<int, int> sizes[] = {{0, 24}, {1, 9},  {2, 10}, {3, 12}, {4, 14},
                                         {5, 18}, {6, 24}, {7, 32}, {8, 8},  {40, 40}};
    for (const auto& [code, points] : sizes)
        EXPECT_EQ(code39_points(code), points) << code;

    EXPECT_EQ(wrap_code39_text("AB-123          "), "*AB-123*");
    EXPECT_EQ(wrap_code39_text(std::string(16, ' ')), "**");
    EXPECT_EQ(code39_elements("*A*"), "nwnnwnwnn wnnnnwnnw nwnnwnwnn");
    EXPECT_EQ(code39_elements("*ab*"), code39_elements("*AB*"));
    EXPECT_EQ(code39_elements("*A_B*"), "");
}

TEST(LabelBarcodes, OnlyThirteenDigitsMakeAnEanSymbol) {
    const std::string modules = ean13_modules("8001234567897");
    ASSERT_EQ(modules.size(), 95u);
    // 8 puts the second digit in set A and the third in set B; the last is the stored check digit, in set C.
    EXPECT_EQ(modules.substr(0, 3), "101");
    EXPECT_EQ(modules.substr(3, 7), "0001101");
    EXPECT_EQ(modules.substr(10, 7), "0100111");
    EXPECT_EQ(modules.substr(45, 5), "01010");
    EXPECT_EQ(modules.substr(85, 7), "1000100");
    EXPECT_EQ(modules.substr(92), "101");
    EXPECT_EQ(ean13_modules("8001234567890").substr(85, 7), "1110010") << "a wrong check digit is printed as stored";

    for (const char* code : {"800123456789", "80012345678970", "80012345678 7", "800123456789A", ""})
        EXPECT_EQ(ean13_modules(code), "") << code;
}

TEST(LabelBarcodes, TheSettingsChooseTheFieldOfTheBand) {
    const FormField fields[] = {{label_article_code_field, FieldType::Text, 16, 0},
                                {label_alternative_code_field, FieldType::Text, 16, 16},
                                {label_barcode_field, FieldType::Text, 16, 32}};
    std::string record = "ART-1" + std::string(11, ' ') + "ALT-1" + std::string(11, '\0') + "8001234567897   ";
    const ConstRecordDescriptor band(fields, bytes_of(record));
    const std::pair<int, std::string> cases[] = {
        {1, "8001234567897   "}, {2, "ART-1           "}, {3, "ALT-1           "}, {0, std::string(16, ' ')}};
    for (const auto& [printed, code] : cases)
        EXPECT_EQ(label_code({.printed_code = printed}, band), code) << printed;

    const ConstRecordDescriptor without_codes(std::span(fields, 1), bytes_of(record));
    EXPECT_EQ(label_code({.printed_code = 1}, without_codes), std::string(16, ' '));
}

/// A sheet at four dots to the point, as a printer of 288 dots per inch.
class BarcodeSheet : public testing::Test {
protected:
    static constexpr double scale = 4;

    BarcodeSheet() {
        port.background = white_color;
        GXEraseRect(surface.bounds());
    }

    /// The bars that a line across the middle of the rectangle meets.
    int bars_across(const Rect& rect) const {
        int bars = 0;
        bool in_bar = false;
        for (int x = rect.left; x < surface.size().width; ++x) {
            const bool dark = surface.pixel({x, rect.top + 4}) == black_color;
            bars += dark && !in_bar;
            in_bar = dark;
        }
        return bars;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> found;
        for (const DrawnText& drawn : surface.texts_in(surface.bounds()))
            found.push_back(drawn.text);
        return found;
    }

    platform::Application application{platform::Application::Display::None};
    Surface surface{{600, 240}};
    Port port{surface};
    PortScope scope{port};
};

TEST_F(BarcodeSheet, ANarrowRectangleOrACodeThatIsNotThirteenDigitsGetsText) {
    const struct {
        int width_points;
        std::string code;
        int bars;
    } cases[] = {
        {96, "8001234567897   ", 30}, // two bars for each of 12 digits and for each of the three guards
        {95, "8001234567897   ", 0},
        {120, "800123456789    ", 0},
        {120, "ABC-1           ", 0},
    };
    for (const auto& [width, code, bars] : cases) {
        GXEraseRect(surface.bounds());
        const Rect rect{10, 20, 10 + static_cast<int>(width * scale), 220};
        draw_barcode({.type = 1}, code, rect, scale, scale);
        EXPECT_EQ(bars_across(rect), bars) << width << " " << code;
        if (bars == 0)
            EXPECT_THAT(texts(), testing::ElementsAre(code.substr(0, code.find_last_not_of(' ') + 1)));
        else
            EXPECT_THAT(texts(), testing::IsEmpty());
    }
}

TEST_F(BarcodeSheet, AtTwoHundredAndThreeDotsPerInchTheLimitsAreWholePoints) {
    // An item's edges are each cut to a whole dot, so its width in dots may be almost a point short.
    constexpr double dots = 203.0 / 72;
    const struct {
        int width_dots;
        int bars;
        int first_bar_dots; ///< from the left edge: 6 points in a rectangle of up to 112, else 11
    } cases[] = {
        {270, 30, 17}, // 96 points
        {267, 0, 0},   // 95 points
        {316, 30, 17}, // 112 points
        {318, 30, 31}, // 113 points
    };
    for (const auto& [width, bars, first_bar] : cases) {
        GXEraseRect(surface.bounds());
        const Rect rect{10, 20, 10 + width, 220};
        draw_barcode({.type = 1}, "8001234567897   ", rect, dots, dots);
        EXPECT_EQ(bars_across(rect), bars) << width;
        if (bars == 0)
            continue;
        int x = rect.left;
        while (x < rect.right && surface.pixel({x, rect.top + 4}) != black_color)
            ++x;
        EXPECT_EQ(x - rect.left, first_bar) << width;
    }
}

TEST_F(BarcodeSheet, ACode39TooWideForItsRectangleNarrowsItsBarsToWholeDotsAndStaysInside) {
    // *VITE4*: seven characters of five bars, 111 narrow elements; at a point each it needs 111 points.
    const struct {
        int width_points;
        int bars;
    } cases[] = {
        {120, 35}, // room enough: the bars as they are, from the left edge
        {99, 35},  // a label's rectangle in five narrow columns: narrower bars with their quiet zones
        {30, 0},   // not even bars of one dot: the code as text
    };
    for (const auto& [width, bars] : cases) {
        GXEraseRect(surface.bounds());
        const Rect rect{10, 20, 10 + static_cast<int>(width * scale), 220};
        draw_barcode({.type = 2}, "VITE4           ", rect, scale, scale);
        EXPECT_EQ(bars_across(rect), bars) << width;
        int last_dark = 0;
        for (int x = 0; x < surface.size().width; ++x)
            if (surface.pixel({x, rect.top + 4}) == black_color)
                last_dark = x;
        EXPECT_LT(last_dark, rect.right) << width;
        if (bars == 0) {
            EXPECT_THAT(texts(), testing::ElementsAre("*VITE4*"));
        }
    }
}

TEST(LabelBarcodesOnPaper, ReadBackFromAPdfAt300DotsPerInch) {
    const platform::Application application{platform::Application::Display::None};
    constexpr double scale = 300.0 / 72;
    {
        const auto pdf = Surface::on_pdf(sandbox_path("labels.pdf"), {300, 200}, 300);
        ASSERT_TRUE(pdf);
        Port page(*pdf);
        const PortScope on_page(page);
        const auto at = [&](int left, int top, int right, int bottom) {
            return Rect{static_cast<int>(left * scale), static_cast<int>(top * scale), static_cast<int>(right * scale),
                        static_cast<int>(bottom * scale)};
        };
        draw_barcode({.type = 1}, "8001234567897   ", at(20, 20, 160, 70), scale, scale);
        draw_barcode({.type = 2, .font_size_code = 3}, "AB-123          ", at(20, 110, 280, 160), scale, scale);
        ASSERT_TRUE(pdf->finish());
    }
    ASSERT_EQ(run_program({"pdftoppm", "-r", "300", "-png", "-singlefile", "labels.pdf", "labels"}).exit_code, 0);
    const std::string read = run_program({"zbarimg", "-q", "labels.png"}).output;
    EXPECT_THAT(read, HasSubstr("EAN-13:8001234567897"));
    EXPECT_THAT(read, HasSubstr("CODE-39:AB-123"));
}

} // namespace
