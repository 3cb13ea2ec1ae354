/*
 * Holds fixed-size elements in one run of bytes, and offers small conversions of text, numbers and
 * key words. RecordArray turns a position that counts from 1 into a byte offset, and its methods
 * check position and size before they touch the bytes. The key tests share one scheme: the low
 * byte is compared as a character and a modifier bit is tested beside it.
 */
#include "app/archives/utilities.h"

#include "framework/runtime/text.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

// A size of 0 becomes 1 because count() divides by it. The key is cut to the element, so a
// comparison never runs past the last one.
RecordArray::RecordArray(std::size_t element_size, std::size_t key_length)
    : element_size_(std::max<std::size_t>(element_size, 1)), key_length_(std::min(key_length, element_size_)) {}

int RecordArray::find(ByteView key, int from) const {
    // A shorter key would be read past its end; of a longer one only the first `key_length_` bytes
    // count. To walk through duplicates, pass the last position found plus 1.
    if (key.size() < key_length_)
        return 0;
    for (int position = std::max(from, 1); position <= count(); ++position)
        if (std::memcmp(bytes_.data() + (position - 1) * element_size_, key.data(), key_length_) == 0)
            return position;
    return 0;
}

ErrorCode RecordArray::append(ByteView element) {
    if (element.size() != element_size_)
        return ER_PARAM;
    bytes_.insert(bytes_.end(), element.begin(), element.end());
    return count();
}

bool RecordArray::get(int position, ByteSpan element) const {
    // A larger buffer is accepted and its remaining bytes stay as they were, whereas set() wants
    // the exact size.
    if (!holds(position) || element.size() < element_size_)
        return false;
    std::memcpy(element.data(), bytes_.data() + (position - 1) * element_size_, element_size_);
    return true;
}

bool RecordArray::set(int position, ByteView element) {
    if (!holds(position) || element.size() != element_size_)
        return false;
    std::ranges::copy(element, bytes_.begin() + (position - 1) * element_size_);
    return true;
}

std::optional<std::string> copy_trimmed_to_cstr(std::string_view field, std::size_t room) {
    field = without_padding(field);
    // The 1 is for the terminator: seven characters fit a room of 8, eight do not.
    if (field.empty() || field.size() + 1 > room)
        return std::nullopt;
    return std::string(field);
}

std::string format_int_grouped(std::int64_t number, std::size_t width) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A point goes in where a multiple of three digits remains, but not right after the sign:
        // -123456 becomes -123.456.
        if (i != 0 && (digits.size() - i) % 3 == 0 && std::isdigit(static_cast<unsigned char>(digits[i - 1])))
            grouped += '.';
        grouped += digits[i];
    }
    if (grouped.size() < width)
        grouped.insert(0, width - grouped.size(), ' ');
    return grouped;
}

int get_lowest_bit_number(std::uint32_t value) {
    // Bits from 15 up are dropped, so 0x8000 answers 16 like 0, while 0x28, with bits 3 and 5 set,
    // answers 4.
    value &= 0x7FFF;
    return value == 0 ? 16 : std::countr_zero(value) + 1;
}

namespace {

char character_of(std::uint32_t key) { return static_cast<char>(key & 0xFF); }

std::optional<char> updown_with(std::uint32_t key, std::uint32_t modifier) {
    const char character = character_of(key);
    // Other modifiers are not looked at: 0x3001E, the up arrow with both Ctrl and Shift, satisfies
    // both callers.
    if ((key & modifier) && (character == key_word::up || character == key_word::down))
        return character;
    return std::nullopt;
}

} // namespace

bool is_cancel_key(std::uint32_t key) { return character_of(key) == 27 || is_ctrl_key(key, 'W'); }

bool is_ctrl_key(std::uint32_t key, char character) {
    return (key & key_word::ctrl) && std::toupper(static_cast<unsigned char>(character_of(key))) ==
                                         std::toupper(static_cast<unsigned char>(character));
}

std::optional<char> get_ctrl_updown_key(std::uint32_t key) { return updown_with(key, key_word::ctrl); }

std::optional<char> get_shift_updown_key(std::uint32_t key) { return updown_with(key, key_word::shift); }

std::optional<int> get_ctrl_digit_key(std::uint32_t key) {
    const char character = character_of(key);
    if ((key & key_word::ctrl) && character >= '1' && character <= '6')
        return character - '0';
    return std::nullopt;
}
