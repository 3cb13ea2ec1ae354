// The four-character codes that name archives, fields, windows, commands and resource types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The first character is the most significant byte. In a stored record it is a Stored<FourCharCode>.
enum class FourCharCode : std::uint32_t { None = 0 };

/// The code of a text's first four characters, padded with blanks.
constexpr FourCharCode code_from_text(std::string_view text) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
    return FourCharCode{value};
}

consteval FourCharCode operator""_cc(const char* text, std::size_t length) {
    if (length != 4)
        throw "a code has four characters";
    return code_from_text({text, length});
}

constexpr std::uint32_t code_value(FourCharCode code) { return static_cast<std::uint32_t>(code); }

inline std::string code_to_text(FourCharCode code) {
    const std::uint32_t value = code_value(code);
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
