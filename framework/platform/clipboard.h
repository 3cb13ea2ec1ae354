// The desktop's clipboard.
#pragma once

#include "framework/platform/graphics/image.h"
#include "framework/runtime/four_char_code.h"

#include <optional>
#include <string>

namespace platform {

void clear_clipboard();

// Each adds its kind to those that the clipboard holds. Texts are Windows-1252, with CR LF between lines.
void add_clipboard_text(std::string_view text);
void add_clipboard_image(const Image& image);
void add_clipboard_data(FourCharCode type, ByteView data);

std::string clipboard_text();
std::optional<Image> clipboard_image();

} // namespace platform
