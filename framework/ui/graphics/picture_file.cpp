/*
 * Reads the whole BMP file into memory and hands it to picture_from_bmp_data; any read failure
 * becomes ER_NOT_FOUND.
 */
#include "framework/runtime/files/file.h"
#include "framework/ui/graphics/pictures.h"

ErrorCode GXPictureFromBMPFile(const FileSpec& file, ByteVector& picture) {
    ByteVector bytes;
    if (FAReadWholeFile(bytes, file).failed())
        return ER_NOT_FOUND;
    return picture_from_bmp_data(bytes, picture);
}
