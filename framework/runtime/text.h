// The fixed-width, blank-padded text of a stored record.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <string_view>

/// The text without the blanks and zero bytes that pad it on the right.
constexpr std::string_view without_padding(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

/// N characters of Windows-1252 with no terminator. What is assigned is cut or padded with blanks.
template <std::size_t N>
class Text {
public:
    constexpr Text() { chars_.fill(' '); }
    constexpr explicit Text(std::string_view text) { *this = text; }

    /// A literal that would be cut does not compile.
    template <std::size_t Size>
    constexpr Text(const char (&literal)[Size]) : Text(std::string_view(literal)) {
        static_assert(Size - 1 <= N, "the text is longer than its field");
    }

    template <std::size_t Size>
    constexpr Text& operator=(const char (&literal)[Size]) {
        return *this = Text(literal);
    }

    constexpr Text& operator=(std::string_view text) {
        for (std::size_t i = 0; i < N; ++i)
            chars_[i] = i < text.size() ? text[i] : ' ';
        return *this;
    }

    static constexpr std::size_t size() { return N; }
    constexpr char* data() { return chars_.data(); }
    constexpr const char* data() const { return chars_.data(); }
    constexpr char& operator[](std::size_t index) { return chars_[index]; }
    constexpr char operator[](std::size_t index) const { return chars_[index]; }

    /// All N characters.
    constexpr std::string_view view() const { return {chars_.data(), N}; }
    constexpr std::string_view trimmed() const { return without_padding(view()); }
    constexpr bool is_blank() const { return trimmed().empty(); }

    /// Two texts compare as their unsigned bytes, as the keys of an archive do.
    friend constexpr bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
    friend constexpr auto operator<=>(const Text& a, const Text& b) { return a.view() <=> b.view(); }

    /// Padding does not count against a text of another kind.
    friend constexpr bool operator==(const Text& a, std::string_view b) { return a.trimmed() == without_padding(b); }
    friend constexpr bool operator==(const Text& a, const char* b) { return a == std::string_view(b); }

private:
    std::array<char, N> chars_;
};
