/*
 * Creates, converts and draws bitmaps held as BMP-style records. pixel_data_size is the gate: it
 * accepts or refuses a header and gives the byte count that the record's pixels must match before
 * they are decoded. Decoding turns stored rows of any accepted depth into a top-down list of
 * colours, from which the drawable image and, without a colour table, the palette are made. Both
 * results are kept in the record, so code that changes the pixels must reset them, as GXFlipDIB
 * does with the bitmap.
 */
#include "framework/ui/graphics/dib.h"

#include "framework/ui/graphics/origin.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/windows/alerts.h"

#include <bit>

namespace {

using Masks = std::array<std::uint32_t, 3>;

// These limits keep the int arithmetic on rows in range: the longest row has 32 * 32767 bits, and
// the pixels take at most 4 bytes each, 256 MB in all.
constexpr int longest_side = 32767;
constexpr std::int64_t most_pixels = 1 << 26;
constexpr std::uint32_t most_colors = 256;

// Rounds the bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which gives 4 units
// or 16 bytes, the last one padding.
int row_bytes(const DIBHeader& header) { return (header.bit_count * header.width + 31) / 32 * 4; }

int row_count(const DIBHeader& header) { return std::abs(header.height); }

Masks usual_masks(int bit_count) {
    return bit_count == 16 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xFF0000, 0xFF00, 0xFF};
}

Masks masks_of(const DIBRecord& record) {
    return record.header.compression == DIBCompression::BitFields ? record.masks : usual_masks(record.header.bit_count);
}

// Zeros above, ones and zeros below add up to 32 only when no zero lies between the ones. 0x7C00
// gives 17 + 5 + 10 = 32, but 0x7400 gives 17 + 4 + 10 = 31.
bool is_one_run(std::uint32_t mask) {
    return mask != 0 && std::countl_zero(mask) + std::popcount(mask) + std::countr_zero(mask) == 32;
}

/// Scaled to 0 to 255.
std::uint8_t component(std::uint32_t pixel, std::uint32_t mask) {
    // Dividing by the mask in place saves shifting both down, and half the mask rounds to nearest:
    // 0x4000 under 0x7C00 becomes 132. The product needs 64 bits when the mask lies in the top
    // byte.
    return mask == 0 ? 0 : static_cast<std::uint8_t>((std::uint64_t{pixel & mask} * 255 + mask / 2) / mask);
}

Color pixel_color(const DIBRecord& record, const Masks& masks, ByteView row, int x) {
    const int bits = record.header.bit_count;
    if (bits <= 8) {
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 reads byte 1 with a shift
        // of 8 - 4 - 4 = 0, the low half.
        const std::size_t index = row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
        // An index beyond a short colour table gives a default entry instead of reading past the
        // end.
        const ColorTableEntry entry = index < record.colors.size() ? record.colors[index] : ColorTableEntry{};
        return {entry.red, entry.green, entry.blue};
    }
    std::uint32_t value = 0;
    std::ranges::copy(row.subspan(x * bits / 8, bits / 8), writable_bytes_of(value).begin());
    return {component(value, masks[0]), component(value, masks[1]), component(value, masks[2])};
}

/// Top row first; empty when the record does not hold what its header says.
std::vector<Color> decoded_pixels(const DIBRecord& record) {
    const DIBHeader& header = record.header;
    // A refused header has no size, which compares unequal to any byte count, so this one test
    // covers both bad headers and missing pixels.
    if (pixel_data_size(header) != record.pixels.size())
        return {};
    const Masks masks = masks_of(record);
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(header.width) * row_count(header));
    for (int y = 0; y < row_count(header); ++y) {
        // With a positive height the bottom row is stored first: of 3 rows, y = 0 reads stored row
        // 2.
        const int stored_row = header.height < 0 ? y : row_count(header) - 1 - y;
        const ByteView row = ByteView(record.pixels).subspan(stored_row * row_bytes(header), row_bytes(header));
        for (int x = 0; x < header.width; ++x)
            pixels.push_back(pixel_color(record, masks, row, x));
    }
    return pixels;
}

void draw(const Rect& destination, const DIBRecord& record, const Rect& source, RasterMode mode) {
    Port& port = current_port();
    // Without a kept bitmap the record is decoded for this one drawing and the result is not
    // stored. A record that can't be decoded draws nothing.
    if (const std::optional<Image> bitmap = record.bitmap ? record.bitmap : GXBitmapFromDIB(record))
        port.surface().draw_image(port.state.clip, port.to_surface(destination), *bitmap, source, mode);
}

} // namespace

int GXDIBColorCount(const DIBHeader& header) {
    if (header.colors_used != 0u)
        return static_cast<int>(header.colors_used);
    return header.bit_count <= 8 ? 1 << header.bit_count : 0;
}

int GXDIBColorTableSize(const DIBHeader& header) {
    const std::size_t masks = header.compression == DIBCompression::BitFields ? sizeof(Masks) : 0;
    return static_cast<int>(GXDIBColorCount(header) * sizeof(ColorTableEntry) + masks);
}

std::optional<std::size_t> pixel_data_size(const DIBHeader& header) {
    const int bits = header.bit_count;
    const bool may_have_masks = bits == 16 || bits == 32;
    const bool known_depth = bits == 1 || bits == 4 || bits == 8 || bits == 24 || may_have_masks;
    const bool plain = header.compression == DIBCompression::None ||
                       (header.compression == DIBCompression::BitFields && may_have_masks);
    const bool sides = header.width > 0 && header.width <= longest_side && header.height != 0 &&
                       header.height >= -longest_side && header.height <= longest_side;
    // The sides are tested before the multiplication, so row_count and the product see only
    // heights within the limit. The colour count is bounded here too, before callers size a table
    // by it.
    if (header.header_size != sizeof header || !known_depth || !plain || !sides || header.colors_used > most_colors ||
        std::int64_t{header.width} * row_count(header) > most_pixels)
        return std::nullopt;
    return static_cast<std::size_t>(row_bytes(header)) * row_count(header);
}

int GXDIBRowBytes(const DIBRecord& record) { return row_bytes(record.header); }

ByteSpan GXDIBRow(DIBRecord& record, int row) {
    if (row < 0 || row >= row_count(record.header))
        return {};
    return ByteSpan(record.pixels).subspan(row * GXDIBRowBytes(record), GXDIBRowBytes(record));
}

// Swaps the stored rows and leaves the sign of the height alone, so the picture itself turns
// upside down. The palette may stay, as the colours are the same.
void GXFlipDIB(DIBRecord& record) {
    for (int upper = 0, lower = row_count(record.header) - 1; upper < lower; ++upper, --lower)
        std::ranges::swap_ranges(GXDIBRow(record, upper), GXDIBRow(record, lower));
    record.bitmap.reset();
}

ErrorCode GXInitDIBRecord(DIBRecord& record, const DIBHeader& header) {
    const std::optional<std::size_t> size = pixel_data_size(header);
    // The layout has no colours or pixels, so the record starts with empty vectors and the
    // resizing below fills them with fresh entries. On failure the record is left empty.
    record = size ? dib_from_layout({header, usual_masks(header.bit_count)}) : DIBRecord{};
    if (!size)
        return ER_BAD_IMAGE;
    record.header.image_size = static_cast<std::uint32_t>(*size);
    record.colors.resize(GXDIBColorCount(record.header));
    record.pixels.resize(*size);
    return ok;
}

ErrorCode GXNewDIB(DIBRecord& record, const Rect& rect, int bit_count, const Palette& palette) {
    const bool has_masks = bit_count == 16 || bit_count == 32;
    TRY(GXInitDIBRecord(record, {.width = rect.width(),
                                 .height = rect.height(),
                                 .bit_count = static_cast<std::uint16_t>(bit_count),
                                 .compression = has_masks ? DIBCompression::BitFields : DIBCompression::None}));
    record.rect = rect;
    // Surplus palette colours are ignored, and table entries beyond the palette keep their initial
    // value.
    for (std::size_t i = 0; i < std::min(palette.size(), record.colors.size()); ++i)
        record.colors[i] = {palette[i].blue, palette[i].green, palette[i].red};
    return ok;
}

DIBRecord dib_from_layout(const BMPLayout& layout) {
    return {layout.header, Rect{0, 0, layout.header.width, row_count(layout.header)}, layout.masks, layout.colors,
            ByteVector(layout.pixels.begin(), layout.pixels.end())};
}

DIBRecord GXDIBFromBitmap(const Image& bitmap) {
    DIBRecord record;
    const Size size = bitmap.size();
    if (GXNewDIB(record, Rect::at({}, size), 24).failed())
        return record;
    for (int y = 0; y < size.height; ++y) {
        // The positive height makes this a bottom-up image, so the top line of the bitmap goes to
        // the last stored row. Bytes are written blue, green, red; the padding at the row's end is
        // left untouched.
        auto out = GXDIBRow(record, size.height - 1 - y).begin();
        for (int x = 0; x < size.width; ++x) {
            const Color color = bitmap.pixel({x, y});
            out = std::ranges::copy(std::array{color.blue, color.green, color.red}, out).out;
        }
    }
    return record;
}

ErrorCode GXDIBRecordFromBitmap(DIBRecord& record, const Image& bitmap, DIBFlags flags) {
    record = GXDIBFromBitmap(bitmap);
    // GXDIBFromBitmap reports failure through a record without pixels, for instance for an empty
    // bitmap.
    if (record.pixels.empty())
        return ER_BAD_IMAGE;
    return has(flags, DIBFlags::NoPalette) ? ok : GXMakeDIBPalette(record);
}

std::optional<Image> GXBitmapFromDIB(const DIBRecord& record) {
    const std::vector<Color> pixels = decoded_pixels(record);
    if (pixels.empty())
        return std::nullopt;
    return Image({record.header.width, row_count(record.header)}, pixels);
}

Palette GXPaletteFromDIB(const DIBRecord& record) {
    // A colour table wins even at depths that don't index it.
    if (!record.colors.empty())
        return GXPaletteFromColors(record.colors);
    if (!std::ranges::all_of(masks_of(record), is_one_run)) {
        show_alert(AlertFlags::Information, "Problem?",
                   "These DWORD masks look strange!\n\nI'm going to substitute a halftone palette.");
        return GXHalftonePalette();
    }
    return most_frequent_colors(decoded_pixels(record));
}

ErrorCode GXMakeDIBPalette(DIBRecord& record) {
    if (record.palette)
        return ER_ALREADY_MADE;
    if (record.pixels.empty())
        return ER_UNAVAILABLE;
    record.palette = GXPaletteFromDIB(record);
    return ok;
}

ErrorCode GXMakeDIBBitmap(DIBRecord& record) {
    if (record.bitmap)
        return ER_ALREADY_MADE;
    // A palette that is already there is kept, because GXMakeDIBPalette would answer
    // ER_ALREADY_MADE and end this call.
    if (!record.palette)
        TRY(GXMakeDIBPalette(record));
    record.bitmap = GXBitmapFromDIB(record);
    return record.bitmap ? ok : ER_NO_RESOURCE;
}

void GXDrawDIB(const DIBRecord* target, const DIBRectChoice& destination, const DIBRecord& source,
               const DIBRectChoice& source_area) {
    const auto resolve = [&](const DIBRectChoice& choice) {
        if (const Rect* rect = std::get_if<Rect>(&choice))
            return *rect;
        if (std::get<DIBArea>(choice) == DIBArea::OfSource)
            return source.rect;
        return target ? target->rect : Rect::at({}, source.rect.size());
    };
    // The source area is given in the coordinates of the source's rectangle, while the image
    // starts at (0, 0). With that rectangle at (10, 20), an area starting at (15, 30) is read from
    // (5, 10).
    draw(resolve(destination), source, resolve(source_area).moved(-source.rect.top_left()), RasterMode::Copy);
}

void GXCopyDIB(const Rect& destination, const DIBRecord* image, RasterMode mode) {
    // The image keeps its own size and may reach beyond the destination, so the clip cuts it
    // there.
    const ClipScope clip(destination);
    const Size size = image ? image->rect.size() : destination.size();
    GXStretchDIB(Rect::at(destination.top_left(), size), image, Rect::at({}, size), mode);
}

void GXStretchDIB(const Rect& destination, const DIBRecord* image, const Rect& source, RasterMode mode) {
    if (image)
        return draw(destination, *image, source, mode);
    // The brush is painted in the requested mode by way of the port's pen mode, which is then put
    // back for later drawing.
    const RasterMode previous = GXSetPenMode(mode);
    GXPaintRect(destination);
    GXSetPenMode(previous);
}
