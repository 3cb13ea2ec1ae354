#include "app/print/label_barcodes.h"

#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "framework/runtime/fields/field_ref.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/graphics/fonts.h"
#include "framework/ui/graphics/pens.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int code39_type = 2;

enum class PrintedCode { Barcode = 1, ArticleCode = 2, AlternativeCode = 3 };

// EAN-13: the seven modules of each digit in the left-hand sets A and B and the right-hand set C, and which of A and B
// the first digit chooses for the six digits of the left half.
constexpr std::array<std::string_view, 10> ean_set_a = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                        "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::array<std::string_view, 10> ean_set_b = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                                        "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::array<std::string_view, 10> ean_set_c = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                                        "1001110", "1010000", "1000100", "1001000", "1110100"};
constexpr std::array<std::string_view, 10> ean_parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                         "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
constexpr std::size_t ean_modules = 95;
/// The start, centre and end guards reach lower than the digits.
constexpr bool is_guard_module(std::size_t module) {
    return module < 3 || (module >= 45 && module < 50) || module >= 92;
}

/// Code 39: for each character its nine elements, bar and space in turn, '1' for a wide one.
struct Code39Symbol {
    char character;
    std::string_view elements;
};
constexpr Code39Symbol code39_symbols[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
};
constexpr int code39_wide = 3;

/// The text drawn in place of bars: in points, its baseline below the rectangle's top and its size.
constexpr int fallback_text_points = 12;
constexpr auto fallback_text_font = FontNumber{12};
/// EAN-13 bars need this many points; below it the code is printed as text.
constexpr int ean_least_points = 96;
constexpr int ean_narrow_points = 112;
constexpr int ean_narrow_offset = 6;
constexpr int ean_offset = 11;
constexpr int ean_digit_gap_points = 5;

constexpr Color ink{};

std::string trimmed(std::string_view code) {
    return std::string(code.substr(0, static_cast<std::size_t>(TXTrimmedLength(code))));
}

int device_units(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

/// One point wide, in whole device units: at 300 dots per inch 4 dots.
int module_width(double scale) { return std::max(1, static_cast<int>(scale)); }

void draw_text(std::string_view text, Point baseline, FontNumber font, int points, double scale_y) {
    FontSave save;
    const bool scaled = GXSetPointScaling(false);
    GXSelectFont(save,
                 {.number = font, .style = FontStyle::Plain, .size = std::int16_t(device_units(points, scale_y))});
    GXMoveTo(baseline);
    GXDrawString(text);
    GXRestoreFont(save);
    GXSetPointScaling(scaled);
}

void draw_code_as_text(std::string_view code, const Rect& rect, double scale_y) {
    draw_text(trimmed(code), {rect.left, rect.top + device_units(fallback_text_points, scale_y)}, fallback_text_font,
              fallback_text_points, scale_y);
}

void draw_ean13(std::string_view code, const Rect& rect, double scale_x, double scale_y) {
    const std::string modules = ean13_modules(trimmed(code));
    // Items are laid out in whole points, and their edges reach the device each cut to a whole unit: rounded back to
    // points, a rectangle of 96 points is never taken for a narrower one.
    const long width_points = std::lround(rect.width() / scale_x);
    if (modules.empty() || width_points < ean_least_points) {
        draw_code_as_text(code, rect, scale_y);
        return;
    }
    const int offset = width_points <= ean_narrow_points ? ean_narrow_offset : ean_offset;
    const int width = module_width(scale_x);
    const int digit_bottom = rect.bottom - device_units(ean_digit_gap_points, scale_x);
    int x = rect.left + device_units(offset, scale_x);
    for (std::size_t module = 0; module < modules.size(); ++module, x += width)
        if (modules[module] == '1')
            GXFillRect({x, rect.top, x + width, is_guard_module(module) ? rect.bottom : digit_bottom}, ink);
}

std::optional<FontNumber> code39_font(const std::string& name) {
    std::optional<FontNumber> font = GXFindFontByName(name);
    if (!font)
        font = GXFindFontByFace(name);
    const FontNumber chosen = font.value_or(FontNumber::Code39);
    return is_font_present(chosen) ? std::optional(chosen) : std::nullopt;
}

/// The width of the elements in narrow ones, the gaps between characters included.
int code39_units(std::string_view elements) {
    int units = 0;
    for (const char element : elements)
        units += element == 'w' ? code39_wide : 1;
    return units;
}

/// Without a bar-code font the bars are drawn here, as high as the font's characters would be. A symbol wider than
/// its rectangle would run into the next label: its bars are made narrower, in whole dots, with a quiet zone of ten
/// narrow elements on each side. False when even bars of one dot do not fit.
bool draw_code39_bars(std::string_view elements, const Rect& rect, int height, double scale_x) {
    constexpr int quiet_zone = 10;
    int narrow = module_width(scale_x);
    int x = rect.left;
    const int units = code39_units(elements);
    if (units * narrow > rect.width()) {
        narrow = rect.width() / (units + 2 * quiet_zone);
        if (narrow < 1)
            return false;
        x += quiet_zone * narrow;
    }
    bool bar = true;
    for (const char element : elements) {
        const int width = element == 'w' ? narrow * code39_wide : narrow;
        if (element == ' ') {
            x += narrow;
            bar = true;
            continue;
        }
        if (bar)
            GXFillRect({x, rect.top, x + width, rect.top + height}, ink);
        x += width;
        bar = !bar;
    }
    return true;
}

void draw_code39(const LabelBarcodeSettings& settings, std::string_view code, const Rect& rect, double scale_x,
                 double scale_y) {
    const int points = code39_points(settings.font_size_code);
    const std::string text = wrap_code39_text(code);
    const Point baseline{rect.left, rect.top + device_units(points, scale_y)};
    if (const std::optional<FontNumber> font = code39_font(settings.font_name)) {
        draw_text(text, baseline, *font, points, scale_y);
        return;
    }
    const std::string elements = code39_elements(text);
    if (elements.empty() || !draw_code39_bars(elements, rect, device_units(points, scale_y), scale_x))
        draw_text(text, baseline, fallback_text_font, fallback_text_points, scale_y);
}

} // namespace

LabelBarcodeSettings label_barcode_settings() {
    const SystemStatus& status = session().status;
    LabelBarcodeSettings settings{
        .type = static_cast<int>(status.label_barcode.get()),
        .printed_code = static_cast<int>(status.label_code.get()),
        .font_size_code = status.label_font_size,
    };
    ResFile prefs;
    if (open_prefs_file(prefs).succeeded())
        (void)get_pref_string(prefs, pref_string::bar_code_font, settings.font_name);
    return settings;
}

int code39_points(int size_code) {
    // The entries of the label format's pop-up of sizes; a larger code is the size in points itself.
    constexpr int points_of_entry[] = {9, 10, 12, 14, 18, 24, 32};
    constexpr int last_entry = static_cast<int>(std::size(points_of_entry));
    constexpr int usual_points = 24;
    if (size_code > last_entry)
        return size_code;
    return size_code >= 1 ? points_of_entry[size_code - 1] : usual_points;
}

std::string wrap_code39_text(std::string_view code) { return '*' + trimmed(code) + '*'; }

std::string label_code(const LabelBarcodeSettings& settings, ConstRecordDescriptor record) {
    std::string code(label_code_length, ' ');
    FieldKey field;
    switch (static_cast<PrintedCode>(settings.printed_code)) {
        case PrintedCode::Barcode: field = label_barcode_field; break;
        case PrintedCode::ArticleCode: field = label_article_code_field; break;
        case PrintedCode::AlternativeCode: field = label_alternative_code_field; break;
        default: return code;
    }
    ConstFieldRef value;
    if (FVFieldRef(value, record, field).failed() || value.type != FieldType::Text)
        return code;
    for (std::size_t at = 0; at < std::min(value.bytes.size(), label_code_length); ++at)
        if (value.bytes[at] != 0)
            code[at] = static_cast<char>(value.bytes[at]);
    return code;
}

std::string ean13_modules(std::string_view code) {
    constexpr std::size_t digits = 13;
    if (code.size() != digits || !std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const auto digit = [&](std::size_t at) { return static_cast<std::size_t>(code[at] - '0'); };
    std::string modules = "101";
    const std::string_view parity = ean_parity[digit(0)];
    for (std::size_t at = 1; at <= 6; ++at)
        modules += (parity[at - 1] == 'A' ? ean_set_a : ean_set_b)[digit(at)];
    modules += "01010";
    for (std::size_t at = 7; at < digits; ++at)
        modules += ean_set_c[digit(at)];
    modules += "101";
    return modules.size() == ean_modules ? modules : std::string();
}

std::string code39_elements(std::string_view wrapped) {
    std::string elements;
    for (const char character : wrapped) {
        const char wanted = character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
        const auto* symbol = std::ranges::find(code39_symbols, wanted, &Code39Symbol::character);
        if (symbol == std::end(code39_symbols))
            return {};
        if (!elements.empty())
            elements += ' ';
        for (const char element : symbol->elements)
            elements += element == '1' ? 'w' : 'n';
    }
    return elements;
}

void draw_barcode(const LabelBarcodeSettings& settings, std::string_view code, const Rect& rect, double scale_x,
                  double scale_y) {
    if (settings.type == code39_type)
        draw_code39(settings, code, rect, scale_x, scale_y);
    else
        draw_ean13(code, rect, scale_x, scale_y);
}
