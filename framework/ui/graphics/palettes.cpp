/*
 * Builds colour palettes as plain vectors: fixed standard sets, a halftone set, copies of stored
 * colour tables, and a set picked from the pixels of an image. Nothing is shared between calls,
 * and the caller owns each result. Position matters, because GXSetPaletteEntry addresses colours
 * by it, counting from 1.
 */
#include "framework/ui/graphics/palettes.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int full_palette = 256;

constexpr Color rgb(int red, int green, int blue) {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
}

Palette greys(int first, int step, int count) {
    Palette palette;
    // The count ends the loop, not the level: 255 with step -85 gives 255, 170, 85 and 0.
    for (int level = first; std::ssize(palette) < count; level += step)
        palette.push_back(rgb(level, level, level));
    return palette;
}

Palette color_cube_and_ramps() {
    constexpr int cube_levels[] = {255, 204, 153, 102, 51, 0};
    Palette palette;
    for (const int red : cube_levels)
        for (const int green : cube_levels)
            for (const int blue : cube_levels)
                palette.push_back(rgb(red, green, blue));
    // The last of the 216 cube colours is black. It is taken out here and added again at the end,
    // so that black is the last entry: 215 + 40 + 1 = 256.
    palette.pop_back();

    for (const Color ramp : {Color{1, 0, 0}, Color{0, 1, 0}, Color{0, 0, 1}, Color{1, 1, 1}})
        for (const int level : {238, 221, 187, 170, 136, 119, 85, 68, 34, 17})
            palette.push_back(rgb(ramp.red * level, ramp.green * level, ramp.blue * level));
    palette.push_back(black_color);
    return palette;
}

} // namespace

std::optional<Palette> GXNewStdPalette(StdPalette code) {
    switch (code) {
        case StdPalette::Greys2: return greys(255, -255, 2);
        case StdPalette::Greys4: return greys(255, -85, 4);
        case StdPalette::Greys16: return greys(255, -17, 16);
        case StdPalette::Greys256: return greys(0, 1, full_palette);
        case StdPalette::Colors4: return Palette{white_color, {127, 127, 127}, {153, 255, 0}, black_color};
        case StdPalette::Colors16:
            return Palette{white_color,     {178, 252, 1},   {255, 100, 2}, {221, 8, 6},  {242, 8, 132}, {70, 0, 165},
                           {0, 0, 212},     {2, 171, 234},   {31, 183, 20}, {0, 100, 17}, {86, 44, 5},   {144, 113, 58},
                           {192, 192, 192}, {128, 128, 128}, {64, 64, 64},  black_color};
        case StdPalette::Colors256: return color_cube_and_ramps();
    }
    // Reached when a number that is not a listed code was cast to StdPalette.
    return std::nullopt;
}

Palette GXHalftonePalette() {
    Palette palette;
    // The low three bits of the index give red, the next three green and the top two blue: entry
    // 10 is (64, 32, 0). The brightest entry is (224, 224, 192), not white.
    for (int entry = 0; entry < full_palette; ++entry)
        palette.push_back(rgb(32 * (entry % 8), 32 * (entry / 8 % 8), 64 * (entry / 64)));
    return palette;
}

Palette GXPaletteFromColors(std::span<const ColorTableEntry> colors) {
    Palette palette;
    for (const ColorTableEntry& color : colors)
        palette.push_back({color.red, color.green, color.blue});
    return palette;
}

Palette most_frequent_colors(std::span<const Color> pixels) {
    // A count stops at the top of 16 bits: past that, colours rank by their key.
    constexpr int max_count = 0xFFFF;
    std::vector<int> counts(1 << 16);
    for (const Color pixel : pixels) {
        // The key packs red, green and blue into 16 bits, which is why there are 65536 counts:
        // (200, 100, 50) gives 25, 25 and 6, and comes back below as (200, 100, 48).
        int& count = counts[pixel.red / 8 << 11 | pixel.green / 4 << 5 | pixel.blue / 8];
        count = std::min(count + 1, max_count);
    }

    std::vector<int> keys(counts.size());
    std::iota(keys.begin(), keys.end(), 0);
    std::erase_if(keys, [&](int key) { return counts[key] == 0; });
    // The sort is stable, so colours with equal counts stay in ascending order of key.
    std::ranges::stable_sort(keys, std::greater(), [&](int key) { return counts[key]; });
    // Cuts a longer list to 256 and fills a shorter one with key 0, which is black.
    keys.resize(full_palette);

    Palette palette;
    for (const int key : keys)
        palette.push_back(rgb((key >> 11) * 8, (key >> 5 & 63) * 4, (key & 31) * 8));
    return palette;
}

ErrorCode GXSetPaletteEntry(Palette& palette, int entry, int red, int green, int blue, ComponentBits bits) {
    const auto count = static_cast<int>(palette.size());
    // An entry equal to the count is allowed, since it names the last colour.
    if (entry < 0 || entry > count)
        return ER_RANGE;
    // Sixteen-bit components keep their high byte: 65535 becomes 255.
    const int shift = bits == ComponentBits::Eight ? 0 : 8;
    if (entry > 0)
        palette[entry - 1] = rgb(red >> shift, green >> shift, blue >> shift);
    return count;
}
