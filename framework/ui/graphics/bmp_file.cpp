/*
 * Takes a BMP file in memory apart by cutting its pieces off the front of a shrinking view: the
 * optional file header, the bitmap header, then the masks and the colour table. What has been cut
 * off by then is the earliest place where the pixels may start. GXReadBMPHeader leaves the pixels
 * as a view into the caller's data, which must outlive the layout; GXDIBFromBMPData copies them
 * into a record.
 */
#include "framework/ui/graphics/dib.h"

namespace {

struct FileHeader {
    std::array<char, 2> signature;
    UInt32 file_size;
    UInt32 reserve;
    UInt32 pixel_offset;
};

/// The header of the oldest files, whose colours have three bytes.
struct CoreHeader {
    UInt32 header_size;
    UInt16 width;
    UInt16 height;
    UInt16 planes;
    UInt16 bit_count;
};

static_assert(sizeof(FileHeader) == 14 && sizeof(CoreHeader) == 12);

/// Takes bytes off the front of the data; false when there are too few.
bool take(ByteView& data, ByteSpan target) {
    if (data.size() < target.size())
        return false;
    std::copy_n(data.begin(), target.size(), target.begin());
    data = data.subspan(target.size());
    return true;
}

// The view comes by value, so this look at the size field leaves the caller's data where it was.
bool starts_with_core_header(ByteView data) {
    UInt32 size;
    return take(data, writable_bytes_of(size)) && size == sizeof(CoreHeader);
}

bool take_core_header(ByteView& data, DIBHeader& header) {
    CoreHeader core;
    if (!take(data, writable_bytes_of(core)))
        return false;
    header = {
        .width = core.width.get(), .height = core.height.get(), .planes = core.planes, .bit_count = core.bit_count};
    header.colors_important = GXDIBColorCount(header);
    return true;
}

} // namespace

std::optional<BMPLayout> GXReadBMPHeader(ByteView file) {
    ByteView rest = file;
    FileHeader file_header;
    if (text_of(file).starts_with("BM") && !take(rest, writable_bytes_of(file_header)))
        return std::nullopt;

    BMPLayout layout;
    DIBHeader& header = layout.header;
    const bool core = starts_with_core_header(rest);
    if (!(core ? take_core_header(rest, header) : take(rest, writable_bytes_of(header))))
        return std::nullopt;
    const std::optional<std::size_t> image_size = pixel_data_size(header);
    if (!image_size)
        return std::nullopt;
    // The computed size replaces the one in the file. A colour count of 0 becomes the full table
    // of the depth, such as 16 entries at 4 bits, before the table is read.
    header.image_size = static_cast<std::uint32_t>(*image_size);
    header.colors_used = GXDIBColorCount(header);

    if (header.compression == DIBCompression::BitFields && !take(rest, writable_bytes_of(layout.masks)))
        return std::nullopt;
    layout.colors.resize(header.colors_used);
    for (ColorTableEntry& color : layout.colors)
        if (!take(rest, writable_bytes_of(color).first(core ? 3 : 4)))
            return std::nullopt;

    const std::size_t offset =
        file_header.pixel_offset != 0u ? file_header.pixel_offset.get() : file.size() - rest.size();
    // Pixels may not overlap the headers. The offset is compared with the file size before it is
    // subtracted, as the unsigned difference would wrap.
    if (offset < file.size() - rest.size() || offset > file.size() || file.size() - offset < *image_size)
        return std::nullopt;
    layout.pixels = file.subspan(offset, *image_size);
    return layout;
}

ErrorCode GXDIBFromBMPData(DIBRecord& record, ByteView file, DIBFlags flags) {
    record = {};
    const std::optional<BMPLayout> layout = GXReadBMPHeader(file);
    if (!layout)
        return ER_BAD_IMAGE;
    record = dib_from_layout(*layout);
    return has(flags, DIBFlags::NoBitmap) ? ok : GXMakeDIBBitmap(record);
}
