// The font table and the font of the current port.
#pragma once

#include "framework/runtime/error.h"
#include "framework/ui/graphics/font_spec.h"
#include "framework/ui/graphics/port.h"

struct FontFace {
    std::string_view face;
    int default_size = 0;
};

/// Both ignore case.
std::optional<FontNumber> GXFindFontByName(std::string_view name);
std::optional<FontNumber> GXFindFontByFace(std::string_view face);
/// That of the system font for a number outside the table.
FontFace GXGetFontFace(FontNumber number);
/// Empty for a number without a font.
std::string_view GXGetFontName(FontNumber number);
/// False when text in this font would not look as meant: without a bar-code face, the caller draws the bars itself.
bool is_font_present(FontNumber number);

/// The font that a new port has.
PortFont default_font(const Surface& surface);

/// Gives the font to the port too.
PortFont GXCreateFont(const FontSpec& spec = {});
/// If the port has this font, it gets the system's.
void GXDeleteFont(const PortFont& font);
PortFont GXGetFont();
/// Returns the font that the port had.
PortFont GXSetFont(const PortFont& font);
/// The size is minus the height of the characters, in pixels.
FontSpec GXGetFontDesc();

struct FontSave {
    std::optional<PortFont> previous;
};

PortFont GXSelectFont(FontSave& save, const FontSpec& spec);
void GXRestoreFont(const FontSave& save);

/// Draws and measures in a font while it lives.
class [[nodiscard]] FontScope {
public:
    explicit FontScope(const FontSpec& spec) { GXSelectFont(save_, spec); }
    ~FontScope() { GXRestoreFont(save_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    FontSave save_;
};

/// While on, the sizes of fonts made for a page are points. Returns the previous setting.
bool GXSetPointScaling(bool on);

FontMetrics GXGetFontMetrics();
int GXCharWidth(char character);

/// Installs the files of the `Fonts` folder among the shared resources, if there is one.
ErrorCode GXLoadPrivateFonts();
