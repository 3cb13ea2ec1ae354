/*
 * Turns a FontSpec into a drawable font for a surface and keeps it in the state of the current
 * port. A request goes through changed_font, which starts from the font the port has, looks the
 * number up in the table and lets pixel_size work out the height; the result replaces the port's
 * font. Saving and restoring copy that whole font out and in, so nested uses have to be undone in
 * reverse order. Point scaling is one setting shared by all ports and counts only at the moment a
 * font is made.
 */
#include "framework/ui/graphics/fonts.h"

#include <strings.h>

#include <utility>

namespace {

constexpr int points_per_inch = 72;
constexpr int default_points = 10;

struct FontEntry {
    std::string_view name;
    std::string_view face;
    /// What is drawn in place of the face. System is Sans on a page, which must measure alike everywhere.
    FontFamily family;
    // In pixels; 0 means that the row sets no size and pixel_size has to decide.
    int default_size = 0;
};

using enum FontFamily;

// A FontNumber is the index of its row, so the rows must stand in the order of the enumerators:
// Estella12 is 9 and finds the tenth row.
constexpr FontEntry font_table[] = {
    {"system", "System", System},
    {"monaco", "Courier", Mono},
    {"geneva", "MS Sans Serif", Sans},
    {"courier", "Courier New", Mono},
    {"times", "Times", Serif},
    {"palatino", "Palatino Linotype", Serif},
    {"symbol", "Symbol", Serif},
    {"Estella9", "Estella9", System, 12},
    {"Estella10", "Estella10", System, 12},
    {"Estella12", "Estella12", System, 15},
    {"Marconi9", "Marconi9", Mono, 11},
    {"Marconi12", "Marconi12", Mono, 15},
    {"Copper12", "Copper12", System, 15},
    {"helvetica", "Helvetica", Sans},
    {"Helvetica10", "Helvetica10", System, 11},
    {"Helvetica12", "Helvetica12", System, 13},
    {"Estella", "Estella", System},
    {"Marconi", "Marconi", Mono},
    {"Copper", "Copper", System},
    {"bookman", "Bookman Old Style", Serif},
    {"arial", "Arial", Sans},
    {"arial black", "Arial Black", Sans},
    {"arial narrow", "Arial Narrow", Sans},
    {"comic sans ms", "Comic Sans MS", Sans},
    {"courier new", "Courier New", Mono},
    {"georgia", "Georgia", Serif},
    {"lucida grande", "Lucida Console", Mono},
    {"times new roman", "Times New Roman", Serif},
    {"trebuchet MS", "trebuchet MS", Sans},
    {"verdana", "Verdana", Sans},
    {"tahoma", "Tahoma", Sans},
    {"code39", "3 of 9 Barcode", Sans},
};

bool point_scaling = false;

bool is_in_table(FontNumber number) { return to_underlying(number) < std::size(font_table); }

// The table has 32 rows, so Keep (255) and other numbers past the end fall back to row 0, the
// system font.
const FontEntry& entry_of(FontNumber number) { return font_table[is_in_table(number) ? to_underlying(number) : 0]; }

// The first match wins: the face "Courier New" stands in two rows, and the search gives Courier,
// not CourierNew.
std::optional<FontNumber> find_font(std::string_view FontEntry::*column, std::string_view wanted) {
    for (std::uint8_t number = 0; number < std::size(font_table); ++number) {
        const std::string_view text = font_table[number].*column;
        // The lengths must agree first, because comparing only five characters would take "arial
        // black" for "arial".
        if (text.size() == wanted.size() && strncasecmp(text.data(), wanted.data(), text.size()) == 0)
            return FontNumber{number};
    }
    return std::nullopt;
}

int points_to_pixels(int points, const Surface& surface) {
    // Adding half of 72 rounds to the nearest pixel: 10 points at 300 dots per inch give 3036 / 72
    // = 42.
    return (points * surface.dots_per_inch().height + points_per_inch / 2) / points_per_inch;
}

int pixel_size(int size, FontNumber number, const Surface& surface) {
    // The sizes in the table are pixels, so they are passed over while sizes count as points.
    if (size == default_font_size && !point_scaling)
        size = entry_of(number).default_size;
    if (size == default_font_size)
        return surface.is_page() ? points_to_pixels(default_points, surface) : 0;
    // The sign is dropped, so a negative size such as GXGetFontDesc returns is accepted too.
    return point_scaling && surface.is_page() ? points_to_pixels(std::abs(size), surface) : std::abs(size);
}

PortFont changed_font(const PortFont& font, const FontSpec& spec, const Surface& surface) {
    FontRequest request = font.font.request();
    FontNumber number = font.number;
    if (spec.number != FontNumber::Keep) {
        number = is_in_table(spec.number) ? spec.number : FontNumber::System;
        const FontEntry& entry = entry_of(number);
        request.family = entry.family == System && surface.is_page() ? Sans : entry.family;
        // Only the bar-code font is asked for by face, and only when it is installed; the others
        // leave the face empty and go by family.
        request.face = number == FontNumber::Code39 && is_font_present(number) ? entry.face : "";
    }
    // Keep has all the style bits set, so without this test it would turn on bold, italic and
    // underline. Plain has none and turns all three off.
    if (spec.style != FontStyle::Keep) {
        request.bold = has(spec.style, FontStyle::Bold);
        request.italic = has(spec.style, FontStyle::Italic);
        request.underline = has(spec.style, FontStyle::Underline);
    }
    // A kept size stays even when the number changes, so a new font does not bring its default
    // size from the table.
    if (spec.size != keep_font_size)
        request.pixel_size = pixel_size(spec.size, spec.number, surface);
    request.for_print = surface.is_page();
    return {number, Font(request)};
}

} // namespace

std::optional<FontNumber> GXFindFontByName(std::string_view name) { return find_font(&FontEntry::name, name); }

std::optional<FontNumber> GXFindFontByFace(std::string_view face) { return find_font(&FontEntry::face, face); }

FontFace GXGetFontFace(FontNumber number) { return {entry_of(number).face, entry_of(number).default_size}; }

std::string_view GXGetFontName(FontNumber number) { return is_in_table(number) ? entry_of(number).name : ""; }

bool is_font_present(FontNumber number) {
    return number == FontNumber::Code39 ? is_face_installed(entry_of(number).face) : is_in_table(number);
}

PortFont default_font(const Surface& surface) {
    return changed_font({FontNumber::System, Font()}, system_font, surface);
}

PortFont GXCreateFont(const FontSpec& spec) {
    Port& port = current_port();
    // The old font is read before it is replaced, so fields left at Keep carry over from one call
    // to the next.
    return port.state.font = changed_font(port.state.font, spec, port.surface());
}

void GXDeleteFont(const PortFont& font) {
    const PortFont current = GXGetFont();
    // Fonts are compared by number and request, so an equal font made by another call counts as
    // this one.
    if (current.number == font.number && current.font.request() == font.font.request())
        GXSetFont(default_font(current_port().surface()));
}

PortFont GXGetFont() { return current_port().state.font; }

PortFont GXSetFont(const PortFont& font) { return std::exchange(current_port().state.font, font); }

FontSpec GXGetFontDesc() {
    const auto [number, font] = GXGetFont();
    FontStyle style = FontStyle::Plain;
    set_bits(style, FontStyle::Bold, font.request().bold);
    set_bits(style, FontStyle::Italic, font.request().italic);
    set_bits(style, FontStyle::Underline, font.request().underline);
    return {number, style, static_cast<std::int16_t>(-font.pixel_size())};
}

PortFont GXSelectFont(FontSave& save, const FontSpec& spec) {
    save.previous = GXGetFont();
    return GXCreateFont(spec);
}

void GXRestoreFont(const FontSave& save) {
    // A record that GXSelectFont never filled leaves the port alone.
    if (save.previous)
        GXSetFont(*save.previous);
}

bool GXSetPointScaling(bool on) { return std::exchange(point_scaling, on); }

FontMetrics GXGetFontMetrics() { return GXGetFont().font.metrics(); }

int GXCharWidth(char character) { return GXGetFont().font.width({&character, 1}); }
