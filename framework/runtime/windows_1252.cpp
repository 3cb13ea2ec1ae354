/*
 * Converts whole strings between Windows-1252 and UTF-8, one character at a time; the strict
 * reading gives up at the first bad character, the lossy one replaces it.
 */
#include "framework/runtime/windows_1252.h"

std::string to_utf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char character : text) {
        const char16_t code_point = windows_1252::to_unicode(character);
        if (code_point < 0x80) {
            utf8 += character;
            continue;
        }
        // Byte 0xE9 becomes C3 A9; byte 0x80 is U+20AC and becomes E2 82 AC.
        if (code_point < 0x800) {
            utf8 += static_cast<char>(0xC0 | code_point >> 6);
        } else {
            utf8 += static_cast<char>(0xE0 | code_point >> 12);
            utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return utf8;
}

std::optional<std::string> from_utf8(std::string_view utf8) {
    std::string text;
    while (!utf8.empty()) {
        const std::optional<char> character = windows_1252::take_utf8_character(utf8);
        if (!character)
            return std::nullopt;
        text += *character;
    }
    return text;
}

std::string from_utf8_lossy(std::string_view utf8, char substitute) {
    std::string text;
    while (!utf8.empty())
        text += windows_1252::take_utf8_character(utf8).value_or(substitute);
    return text;
}
