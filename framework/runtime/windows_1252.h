// Text is Windows-1252 in records and in memory, and UTF-8 in sources, paths and on the screen. This is the border.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace windows_1252 {

/// The bytes 0x80 to 0x9F; all others are their own code points. So are the five unassigned ones, to survive a round
/// trip.
inline constexpr std::array<char16_t, 32> high_controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t to_unicode(char character) {
    const auto byte = static_cast<std::uint8_t>(character);
    return byte >= 0x80 && byte < 0xA0 ? high_controls[byte - 0x80] : byte;
}

constexpr std::optional<char> from_unicode(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
        return static_cast<char>(code_point);
    for (std::size_t i = 0; i < high_controls.size(); ++i)
        if (high_controls[i] == code_point)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

/// Takes the first character off a UTF-8 text that is not empty. None: it is malformed or has no counterpart.
constexpr std::optional<char> take_utf8_character(std::string_view& text) {
    const auto lead = static_cast<std::uint8_t>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80)
        return static_cast<char>(lead);
    if (lead < 0xC0)
        return std::nullopt;

    const int followers = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t code_point = lead & (0x3F >> followers);
    for (int i = 0; i < followers; ++i) {
        if (text.empty() || (text.front() & 0xC0) != 0x80)
            return std::nullopt;
        code_point = code_point << 6 | (text.front() & 0x3F);
        text.remove_prefix(1);
    }
    // An overlong form could smuggle a '/' or a zero past a check of the UTF-8 text.
    const bool shortest_form = followers < 3 && code_point >= (followers == 1 ? 0x80u : 0x800u);
    return shortest_form ? from_unicode(code_point) : std::nullopt;
}

template <std::size_t Size>
struct Literal {
    consteval Literal(const char (&source)[Size]) {
        for (std::string_view rest(source, Size - 1); !rest.empty();)
            chars[length++] = take_utf8_character(rest).value();
    }

    char chars[Size]{};
    std::size_t length = 0;
};

} // namespace windows_1252

/// "Società"_w is Windows-1252, converted while compiling, and followed by a zero byte.
template <windows_1252::Literal literal>
constexpr std::string_view operator""_w() {
    return {literal.chars, literal.length};
}

std::string to_utf8(std::string_view text);

/// None when a character has no counterpart or the text is not UTF-8.
std::optional<std::string> from_utf8(std::string_view utf8);

/// Puts `substitute` for each such character.
std::string from_utf8_lossy(std::string_view utf8, char substitute = '?');
