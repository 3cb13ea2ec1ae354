// Colour palettes. They are plain data: the screen always shows true colour.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/error.h"

#include <optional>
#include <span>
#include <vector>

using Palette = std::vector<Color>;

/// A colour as bitmap files and picture blocks store it.
struct ColorTableEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

enum class StdPalette {
    Greys2 = 33,
    Greys4 = 34,
    Greys16 = 36,
    Greys256 = 40,
    Colors4 = 66,
    Colors16 = 68,
    Colors256 = 72,
};

std::optional<Palette> GXNewStdPalette(StdPalette code);
Palette GXHalftonePalette();
Palette GXPaletteFromColors(std::span<const ColorTableEntry> colors);

/// The 256 most frequent colours, cut to 5, 6 and 5 bits, the most frequent first; black fills the rest.
Palette most_frequent_colors(std::span<const Color> pixels);

enum class ComponentBits { Sixteen = 0, Eight = 1 };

/// Entries count from 1; 0 changes nothing. Returns the number of entries, or ER_RANGE.
ErrorCode GXSetPaletteEntry(Palette& palette, int entry, int red, int green, int blue, ComponentBits bits);
