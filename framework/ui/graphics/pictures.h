// Bitmaps and icons of the program, and the 'pict' blocks that reports print at their true size.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/four_char_code.h"
#include "framework/ui/graphics/port.h"

class FileSpec;

/// Program resources that hold a PNG or BMP file.
struct BitmapResource {
    static constexpr FourCharCode resource_type = "BMAP"_cc;
    ByteVector file;
};

struct IconResource {
    static constexpr FourCharCode resource_type = "ICON"_cc;
    ByteVector file;
};

/// By name, or by number when there is no name.
std::optional<Image> GXLoadBitmap(int number, std::string_view name = {});
std::optional<Image> GXLoadIcon(int number, std::string_view name = {});
inline Rect GXGetBitmapRect(const Image& bitmap) { return Rect::at({}, bitmap.size()); }
/// At the rectangle's top-left corner.
void GXDrawIcon(const Image& icon, const Rect& rect);

enum class BitmapFlags { Clipped = 0, Stretched = 1, OwnSize = 2 };
FLAG_ENUM(BitmapFlags);

/// Only the size of the source rectangle counts: it is taken from the bitmap's top-left corner.
void GXDrawBitmap(Port& port, const Image& bitmap, Rect destination, std::optional<Rect> source, BitmapFlags flags);
void GXCopyBits(const Image& bitmap, const Rect& destination, std::optional<Rect> source = {},
                BitmapFlags flags = BitmapFlags::Clipped);

enum class PictureFlags { None = 0, Fit = 1, Clip = 4 };
FLAG_ENUM(PictureFlags);

/// At the size that its resolution gives it on the port's device. On the screen it is always clipped, and a design
/// resolution other than 0 says how many pixels stand for an inch. ER_BAD_IMAGE for a damaged block.
ErrorCode GXDrawPicture(ByteView picture, const Rect& rect, int design_resolution = 0,
                        PictureFlags flags = PictureFlags::None);
/// With a source rectangle, pixel for pixel as GXCopyBits.
ErrorCode GXDrawPictureByCopy(ByteView picture, const Rect& rect, std::optional<Rect> source, PictureFlags flags);

/// Both return the size of the block, which stays as it was on failure.
ErrorCode GXPictureFromBMPFile(const FileSpec& file, ByteVector& picture);
ErrorCode picture_from_bmp_data(ByteView file, ByteVector& picture);
ByteVector GXPictureFromBitmap(const Image& bitmap);
std::optional<Image> bitmap_from_picture(ByteView picture);
