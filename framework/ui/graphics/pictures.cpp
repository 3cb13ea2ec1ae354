/*
 * Packs bitmaps into flat blocks of header, colour table and pixels, unpacks them again and draws
 * them at a size worked out from their stored resolution. write_picture lays a block out and
 * read_picture takes it apart, so the two must change together. Drawing on the current port goes
 * either from the unpacked DIB record through GXStretchDIB, or by way of an Image and GXCopyBits,
 * which ends in GXDrawBitmap.
 */
#include "framework/ui/graphics/pictures.h"

#include "framework/runtime/app_resources.h"
#include "framework/runtime/resources/picture_block.h"
#include "framework/ui/graphics/dib.h"
#include "framework/ui/graphics/origin.h"

namespace {

constexpr double inches_per_metre = 100 / 2.54;
// About 96 pixels to the inch; true_size falls back on it when a picture's resolution is 0 or
// negative.
constexpr double usual_pixels_per_metre = 3779.53;
/// A device with fewer dots per inch is a screen.
constexpr int coarsest_printer = 150;

template <class Resource>
std::optional<Image> load_image(int number, std::string_view name) {
    const Resource* resource = name.empty() ? RFGetAppResource<Resource>(number) : RFGetAppResource<Resource>(name);
    return resource ? Image::decode(resource->file) : std::nullopt;
}

std::optional<DIBRecord> read_picture(ByteView picture) {
    PictureHeader stored;
    if (picture.size() < sizeof stored)
        return std::nullopt;
    // Copied out because the bytes of a block need not be aligned for a PictureHeader.
    std::ranges::copy(picture.first(sizeof stored), writable_bytes_of(stored).begin());
    ByteView rest = picture.subspan(sizeof stored);

    BMPLayout layout{{.width = stored.width,
                      .height = stored.height,
                      .bit_count = stored.bit_count,
                      .x_pixels_per_metre = stored.x_pixels_per_metre,
                      .y_pixels_per_metre = stored.y_pixels_per_metre,
                      .colors_used = stored.color_count}};
    // Worked out from the dimensions and depth; the row and image sizes stored in the block are
    // not consulted.
    const std::optional<std::size_t> image_size = pixel_data_size(layout.header);
    // Colour table and pixels must both be there in full before either is read; bytes after them
    // are ignored.
    if (!image_size || rest.size() < stored.color_count * sizeof(ColorTableEntry) + *image_size)
        return std::nullopt;
    // Each round drops one entry from the front, so that `rest` begins at the pixels when the loop
    // ends.
    for (; layout.colors.size() < stored.color_count; rest = rest.subspan(sizeof(ColorTableEntry)))
        layout.colors.push_back({rest[0], rest[1], rest[2]});
    layout.pixels = rest.first(*image_size);
    return dib_from_layout(layout);
}

ByteVector write_picture(const DIBRecord& record) {
    const DIBHeader& header = record.header;
    const PictureHeader stored{.width = header.width,
                               .height = header.height,
                               .row_bytes = GXDIBRowBytes(record),
                               .planes = header.planes,
                               .bit_count = header.bit_count,
                               .image_size = header.image_size,
                               .x_pixels_per_metre = header.x_pixels_per_metre,
                               .y_pixels_per_metre = header.y_pixels_per_metre,
                               .color_count = static_cast<std::uint32_t>(record.colors.size()),
                               .colors_important = header.colors_important,
                               .image_size_again = header.image_size};
    ByteVector picture;
    const auto append = [&](ByteView bytes) { std::ranges::copy(bytes, std::back_inserter(picture)); };
    append(bytes_of(stored));
    for (const ColorTableEntry& color : record.colors)
        append(bytes_of(color));
    append(record.pixels);
    return picture;
}

/// A block has no masks, and its rows run upwards.
DIBRecord in_block_form(DIBRecord record) {
    if (record.header.compression == DIBCompression::BitFields) {
        DIBRecord plain = GXDIBFromBitmap(GXBitmapFromDIB(record).value());
        // true_size works from the resolution, so the new record must carry the original's or the
        // picture would change size in print.
        plain.header.x_pixels_per_metre = record.header.x_pixels_per_metre;
        plain.header.y_pixels_per_metre = record.header.y_pixels_per_metre;
        return plain;
    }
    // A negative height marks rows stored from the top down. Rows and sign are turned over
    // together, so that they still agree.
    if (record.header.height < 0) {
        GXFlipDIB(record);
        record.header.height = -record.header.height;
    }
    return record;
}

/// The size of the picture on a device with so many dots to the inch.
Size true_size(const DIBRecord& picture, Size dots_per_inch) {
    // Device dots for each picture pixel: 600 dots to the inch and 11811 pixels per metre, which
    // is 300 to the inch, give 2.
    const auto scale = [](int dots, int pixels_per_metre) {
        return dots * inches_per_metre / (pixels_per_metre > 0 ? pixels_per_metre : usual_pixels_per_metre);
    };
    const double across = scale(dots_per_inch.width, picture.header.x_pixels_per_metre);
    const double down = scale(dots_per_inch.height, picture.header.y_pixels_per_metre);
    const auto near_one = [](double factor) { return factor >= 0.98 && factor <= 1.02; };
    // Within two percent the picture is drawn dot for dot. Otherwise 3780 pixels per metre on a
    // 96-dot screen would give 0.99988 and shrink 1000 pixels to 999.
    if (near_one(across) && near_one(down))
        return picture.rect.size();

    // The usual resolution is itself rounded, and must not cost a whole dot.
    const auto scaled = [](int length, double factor) {
        // The cast cuts off fractions: at 192 dots to the inch and the usual resolution, 300
        // pixels come to 599.9996, which the added 0.01 lifts to 600. The limit is applied before
        // the cast, so a huge product cannot overflow the int.
        return static_cast<int>(std::min<double>(length * factor + 0.01, wide_rect.right));
    };
    return {scaled(picture.rect.width(), across), scaled(picture.rect.height(), down)};
}

} // namespace

std::optional<Image> GXLoadBitmap(int number, std::string_view name) {
    return load_image<BitmapResource>(number, name);
}

std::optional<Image> GXLoadIcon(int number, std::string_view name) { return load_image<IconResource>(number, name); }

void GXDrawIcon(const Image& icon, const Rect& rect) { GXCopyBits(icon, rect, {}, BitmapFlags::OwnSize); }

void GXDrawBitmap(Port& port, const Image& bitmap, Rect destination, std::optional<Rect> source, BitmapFlags flags) {
    if (has(flags, BitmapFlags::OwnSize))
        destination = Rect::at(destination.top_left(), bitmap.size());
    Rect shown = source ? Rect::at({}, source->size()) : GXGetBitmapRect(bitmap);
    // Without Stretched the source rectangle has no effect. Both rectangles get the smaller of
    // bitmap and destination on each axis, so nothing is scaled: a 50 by 20 bitmap in a 30 by 40
    // destination shows its top-left 30 by 20.
    if (!has(flags, BitmapFlags::Stretched)) {
        shown = GXGetBitmapRect(bitmap).intersected(Rect::at({}, destination.size()));
        destination = Rect::at(destination.top_left(), shown.size());
    }
    port.surface().draw_image(port.state.clip, port.to_surface(destination), bitmap, shown);
}

void GXCopyBits(const Image& bitmap, const Rect& destination, std::optional<Rect> source, BitmapFlags flags) {
    GXDrawBitmap(current_port(), bitmap, destination, source, flags);
}

ErrorCode GXDrawPicture(ByteView picture, const Rect& rect, int design_resolution, PictureFlags flags) {
    const std::optional<DIBRecord> image = read_picture(picture);
    if (!image)
        return ER_BAD_IMAGE;

    Size dots_per_inch = current_port().surface().dots_per_inch();
    if (dots_per_inch.height < coarsest_printer) {
        flags |= PictureFlags::Clip;
        // Replaces the screen's own resolution in true_size; with Fit it makes no difference, as
        // the size then comes from the rectangle.
        if (design_resolution != 0)
            dots_per_inch = {design_resolution, design_resolution};
    }
    const Size size = has(flags, PictureFlags::Fit) ? rect.size() : true_size(*image, dots_per_inch);
    const Rect destination = Rect::at(rect.top_left(), size);

    Rect visible = has(flags, PictureFlags::Clip) ? rect : destination;
    // Matters only without Clip: a picture drawn dot for dot is then cut at the rectangle's right
    // edge, though it may still run past the bottom.
    if (size == image->rect.size())
        visible.right = rect.right;
    const ClipScope clip(visible);
    GXStretchDIB(destination, &*image, image->rect);
    return ok;
}

ErrorCode GXDrawPictureByCopy(ByteView picture, const Rect& rect, std::optional<Rect> source, PictureFlags flags) {
    if (!source)
        return GXDrawPicture(picture, rect, 0, flags);
    const std::optional<Image> bitmap = bitmap_from_picture(picture);
    if (!bitmap)
        return ER_BAD_IMAGE;
    GXCopyBits(*bitmap, rect, source, has(flags, PictureFlags::Fit) ? BitmapFlags::Stretched : BitmapFlags::Clipped);
    return ok;
}

ErrorCode picture_from_bmp_data(ByteView file, ByteVector& picture) {
    DIBRecord record;
    // A failure leaves here, before `picture` is assigned, which keeps the caller's block
    // unchanged.
    TRY(GXDIBFromBMPData(record, file, DIBFlags::NoBitmap));
    picture = write_picture(in_block_form(std::move(record)));
    return static_cast<int>(picture.size());
}

// Does not pass through in_block_form, and so relies on GXDIBFromBitmap giving a record without
// masks whose rows run upwards.
ByteVector GXPictureFromBitmap(const Image& bitmap) { return write_picture(GXDIBFromBitmap(bitmap)); }

std::optional<Image> bitmap_from_picture(ByteView picture) {
    const std::optional<DIBRecord> record = read_picture(picture);
    return record ? GXBitmapFromDIB(*record) : std::nullopt;
}
