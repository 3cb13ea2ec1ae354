// How window, form and report definitions name a font.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/runtime/stored.h"

/// The entries of the font table. Monaco, the Couriers, the Marconis and LucidaConsole are monospaced.
enum class FontNumber : std::uint8_t {
    System,
    Monaco,
    Geneva,
    Courier,
    Times,
    Palatino,
    Symbol,
    Estella9,
    Estella10,
    Estella12,
    Marconi9,
    Marconi12,
    Copper12,
    Helvetica,
    Helvetica10,
    Helvetica12,
    Estella,
    Marconi,
    Copper,
    Bookman,
    Arial,
    ArialBlack,
    ArialNarrow,
    ComicSans,
    CourierNew,
    Georgia,
    LucidaConsole,
    TimesNewRoman,
    Trebuchet,
    Verdana,
    Tahoma,
    Code39,
    Keep = 255,
};

enum class FontStyle : std::uint8_t { Plain = 0, Bold = 1, Italic = 2, Underline = 4, Keep = 255 };
FLAG_ENUM(FontStyle);

inline constexpr std::int16_t default_font_size = 0;
inline constexpr std::int16_t keep_font_size = -1;

/// What is not given stays as in the port's font: `{.style = FontStyle::Bold}`.
struct FontSpec {
    FontNumber number = FontNumber::Keep;
    FontStyle style = FontStyle::Keep;
    /// Pixels; points on a page while point scaling is on.
    Int16 size = keep_font_size;

    friend constexpr bool operator==(const FontSpec& a, const FontSpec& b) {
        return a.number == b.number && a.style == b.style && a.size.get() == b.size.get();
    }
};

static_assert(sizeof(FontSpec) == 4 && alignof(FontSpec) == 1);

inline constexpr FontSpec system_font{FontNumber::System, FontStyle::Plain, default_font_size};
