// What items keep in the data record of their dialog. The generated record of each window is made of these.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/stored.h"

#include <algorithm>
#include <array>

/// The text before the first zero byte.
inline std::string_view terminated_text(ByteView room) {
    const std::string_view text = text_of(room);
    return text.substr(0, text.find('\0'));
}

/// Cuts the text so that its terminator fits. The text may lie in the room itself.
inline void store_terminated_text(ByteSpan room, std::string_view text) {
    if (room.empty())
        return;
    const std::size_t length = std::min(text.size(), room.size() - 1);
    std::fill(std::copy_n(text.begin(), length, room.begin()), room.end(), 0);
}

/// Up to N - 1 characters and a zero byte.
template <std::size_t N>
class TerminatedText {
public:
    TerminatedText& operator=(std::string_view text) {
        store_terminated_text(bytes_, text);
        return *this;
    }
    std::string_view view() const { return terminated_text(bytes_); }

private:
    std::array<std::uint8_t, N> bytes_{};
};

/// A length byte and up to N - 1 characters.
template <std::size_t N>
class CountedText {
    static_assert(N >= 1 && N <= 256);

public:
    CountedText& operator=(std::string_view text) {
        length_ = static_cast<std::uint8_t>(text.copy(chars_.data(), chars_.size()));
        return *this;
    }
    std::string_view view() const { return {chars_.data(), std::min<std::size_t>(length_, chars_.size())}; }

private:
    std::uint8_t length_ = 0;
    std::array<char, N - 1> chars_{};
};

/// In every mask, bit 0 stands for the first button or entry.
constexpr std::uint32_t mask_of(int number) { return number >= 1 && number <= 32 ? 1u << (number - 1) : 0; }

// An item declared with `masks` keeps one of these three; without, only their first member.

struct ButtonsData {
    UInt32 value;
    UInt32 enabled;
};

struct PopUpData {
    std::uint8_t entry = 0;
    std::uint8_t disabled = 0;
    UInt32 enabled_entries;
    UInt32 checked_entries;
};

struct ScrollBarData {
    Int32 position;
    Int16 enabled;
};

struct ListData {
    Int32 row_count;
    Int32 selected_row; ///< from 1; 0 for none
};
