// Small helpers that every business subsystem leans on: code tables in memory, key tests, numbers as text.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Elements of one size, the first `key_length` bytes of which are their key. Positions count from 1; a position
/// outside the array reads and changes nothing.
class RecordArray {
public:
    RecordArray(std::size_t element_size, std::size_t key_length);

    int count() const { return static_cast<int>(bytes_.size() / element_size_); }
    /// The first element with that key at or after the position; 0 for none.
    int find(ByteView key, int from = 1) const;
    /// Returns the new element's position. An element of another size is refused.
    ErrorCode append(ByteView element);
    bool get(int position, ByteSpan element) const;
    bool set(int position, ByteView element);

private:
    bool holds(int position) const { return position >= 1 && position <= count(); }

    std::size_t element_size_;
    std::size_t key_length_;
    std::vector<std::uint8_t> bytes_;
};

/// Without trailing blanks; none when nothing is left or it does not fit in `room` with a terminator.
std::optional<std::string> copy_trimmed_to_cstr(std::string_view field, std::size_t room);
/// 1.234.567, right-aligned to the width with blanks.
std::string format_int_grouped(std::int64_t number, std::size_t width);
/// 1 to 15 for the lowest of bits 0 to 14 that is set, else 16.
int get_lowest_bit_number(std::uint32_t value);

/// The framework's key words: the character in the low byte, Ctrl at 0x20000 and Shift at 0x10000.
namespace key_word {
inline constexpr std::uint32_t ctrl = 0x20000;
inline constexpr std::uint32_t shift = 0x10000;
inline constexpr char up = 30;
inline constexpr char down = 31;
} // namespace key_word

/// Esc, or Ctrl and W.
bool is_cancel_key(std::uint32_t key);
bool is_ctrl_key(std::uint32_t key, char character);
/// The arrow, when Ctrl (or Shift) is down with the arrow up or down; else none.
std::optional<char> get_ctrl_updown_key(std::uint32_t key);
std::optional<char> get_shift_updown_key(std::uint32_t key);
/// 1 to 6 for Ctrl and those digits; else none.
std::optional<int> get_ctrl_digit_key(std::uint32_t key);
