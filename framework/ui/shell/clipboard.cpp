/*
 * Passes text, pictures and typed bytes to and from the platform clipboard; a picture is a bitmap
 * there and a block of bytes here.
 */
#include "framework/ui/shell/clipboard.h"

#include "framework/platform/clipboard.h"
#include "framework/ui/graphics/pictures.h"

bool SHPutScrap(FourCharCode type, ByteView data, ScrapFlags flags) {
    // The picture is converted before anything is cleared, so one that cannot be read leaves the
    // clipboard as it was.
    const std::optional<Image> image = type == picture_scrap ? bitmap_from_picture(data) : std::nullopt;
    if (data.empty() || (type == picture_scrap && !image))
        return false;

    if (flags == ScrapFlags::Replace)
        platform::clear_clipboard();
    if (image)
        platform::add_clipboard_image(*image);
    else if (type == text_scrap)
        platform::add_clipboard_text(text_of(data));
    else
        platform::add_clipboard_data(type, data);
    return true;
}

int SHGetScrap(FourCharCode type, ByteVector* data) {
    ByteVector found;
    if (type == text_scrap) {
        const std::string text = clipboard_text();
        found.assign(text.begin(), text.end());
    } else if (type == picture_scrap) {
        if (const std::optional<Image> image = platform::clipboard_image())
            found = GXPictureFromBitmap(*image);
    }

    // Taken before the move below, which may leave the vector empty.
    const auto size = static_cast<int>(found.size());
    if (data && size != 0)
        *data = std::move(found);
    return size;
}

std::string clipboard_text() {
    const std::string text = platform::clipboard_text();
    // Without a NUL, find gives npos and the whole text stays.
    return text.substr(0, text.find('\0'));
}
