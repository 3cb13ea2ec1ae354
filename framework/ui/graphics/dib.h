// Device-independent bitmaps: the header, colour table and pixels of a BMP file, in memory.
#pragma once

#include "framework/platform/graphics/surface.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/stored.h"
#include "framework/ui/graphics/palettes.h"

#include <variant>

/// The data is cut short, contradicts itself, or is compressed.
inline constexpr ErrorCode ER_BAD_IMAGE = package_error(ErrorPackage::General, 22);
inline constexpr ErrorCode ER_ALREADY_MADE = package_error(ErrorPackage::General, 10);

enum class DIBCompression : std::uint32_t { None = 0, BitFields = 3 };

struct DIBHeader {
    UInt32 header_size = 40;
    Int32 width;
    Int32 height; ///< negative when the top row comes first
    UInt16 planes = 1;
    UInt16 bit_count;
    Stored<DIBCompression> compression;
    UInt32 image_size;
    Int32 x_pixels_per_metre;
    Int32 y_pixels_per_metre;
    UInt32 colors_used;
    UInt32 colors_important;
};

static_assert(sizeof(DIBHeader) == 40);

struct DIBRecord {
    DIBHeader header;
    Rect rect;
    /// The bits of red, green and blue in a pixel, with BitFields.
    std::array<std::uint32_t, 3> masks{};
    std::vector<ColorTableEntry> colors;
    ByteVector pixels;
    std::optional<Palette> palette;
    std::optional<Image> bitmap;
};

int GXDIBColorCount(const DIBHeader& header);
/// In bytes, with the masks.
int GXDIBColorTableSize(const DIBHeader& header);
/// None for a header that is not sound, or of a compressed image.
std::optional<std::size_t> pixel_data_size(const DIBHeader& header);
/// Rows are padded to four bytes.
int GXDIBRowBytes(const DIBRecord& record);
/// Rows count from 0, as they are stored. Empty for one that the image does not have.
ByteSpan GXDIBRow(DIBRecord& record, int row);
inline Rect GXDIBRect(const DIBRecord& record) { return record.rect; }
void GXFlipDIB(DIBRecord& record);

/// Gives the record a zeroed colour table and pixels for the header, or ER_BAD_IMAGE.
ErrorCode GXInitDIBRecord(DIBRecord& record, const DIBHeader& header);
ErrorCode GXNewDIB(DIBRecord& record, const Rect& rect, int bit_count, const Palette& palette = {});
inline void GXDisposeDIB(DIBRecord& record) { record = {}; }

enum class DIBFlags { None = 0, NoBitmap = 2, NoPalette = 4 };
FLAG_ENUM(DIBFlags);

/// Where the parts of a BMP file lie.
struct BMPLayout {
    DIBHeader header; ///< widened to 40 bytes, with the image size and the colour count filled in
    std::array<std::uint32_t, 3> masks{};
    std::vector<ColorTableEntry> colors;
    ByteView pixels;
};

/// Checks the headers against the data. Data without the "BM" signature starts with its bitmap header.
std::optional<BMPLayout> GXReadBMPHeader(ByteView file);
ErrorCode GXDIBFromBMPData(DIBRecord& record, ByteView file, DIBFlags flags = DIBFlags::None);

/// Of a layout that was checked against its data.
DIBRecord dib_from_layout(const BMPLayout& layout);

/// A copy at 24 bits per pixel.
DIBRecord GXDIBFromBitmap(const Image& bitmap);
ErrorCode GXDIBRecordFromBitmap(DIBRecord& record, const Image& bitmap, DIBFlags flags = DIBFlags::None);
/// None for a record with no pixels.
std::optional<Image> GXBitmapFromDIB(const DIBRecord& record);

/// The colour table, or the most frequent colours of an image that has none. Masks with gaps in them give an alert and
/// the halftone palette.
Palette GXPaletteFromDIB(const DIBRecord& record);
ErrorCode GXMakeDIBPalette(DIBRecord& record);
ErrorCode GXMakeDIBBitmap(DIBRecord& record);

enum class DIBArea { OfSource, OfTarget };
using DIBRectChoice = std::variant<DIBArea, Rect>;

/// Stretches the source into the current port. The target only lends its rectangle; without one, OfTarget is the
/// source's size at (0, 0).
void GXDrawDIB(const DIBRecord* target, const DIBRectChoice& destination, const DIBRecord& source,
               const DIBRectChoice& source_area = DIBArea::OfSource);

/// Unscaled, at the rectangle's top-left corner and clipped to it. With no image, these two paint the port's brush.
void GXCopyDIB(const Rect& destination, const DIBRecord* image, RasterMode mode = RasterMode::Copy);
void GXStretchDIB(const Rect& destination, const DIBRecord* image, const Rect& source,
                  RasterMode mode = RasterMode::Copy);
