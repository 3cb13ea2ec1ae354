#include "framework/runtime/bits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

template <class Element>
constexpr int width = std::numeric_limits<Element>::digits;

void widen(ByteView source, ByteSpan destination, std::uint8_t fill) {
    const std::size_t kept = std::min(source.size(), destination.size());
    if (kept > 0)
        std::memmove(destination.data(), source.data(), kept);
    std::ranges::fill(destination.subspan(kept), fill);
}

template <class Element>
bool holds_bit(std::span<Element> bits, int number) {
    return number >= 0 && number / width<Element> < std::ssize(bits);
}

template <class Element>
void put_bit(std::span<Element> bits, int number, bool set) {
    if (!holds_bit(bits, number))
        return;
    Element& element = bits[number / width<Element>];
    const std::uint32_t mask = 1u << number % width<Element>;
    element = static_cast<Element>(set ? element | mask : element & ~mask);
}

template <class Element>
bool test_bit(std::span<const Element> bits, int number) {
    return holds_bit(bits, number) && (bits[number / width<Element>] >> number % width<Element> & 1);
}

template <class Element>
int lowest_bit(Element value, bool set, Element* mask = nullptr) {
    const int position = set ? std::countr_zero(value) : std::countr_one(value);
    const bool found = position < width<Element>;
    if (mask)
        *mask = static_cast<Element>(found ? 1u << position : 0);
    return found ? position : -1;
}

template <class Element>
int find_bit(std::span<const Element> bits, int count, bool set) {
    for (int start = 0; start < count && holds_bit(bits, start); start += width<Element>)
        if (const int position = lowest_bit(bits[start / width<Element>], set); position >= 0)
            return start + position < count ? start + position : -1;
    return -1;
}

} // namespace

void BOWidenSigned(ByteView source, ByteSpan destination) {
    widen(source, destination, !source.empty() && source.back() >= 0x80 ? 0xFF : 0);
}

void BOWidenUnsigned(ByteView source, ByteSpan destination) { widen(source, destination, 0); }

void BOSetBit8(ByteSpan bits, int number) { put_bit(bits, number, true); }
void BOClearBit8(ByteSpan bits, int number) { put_bit(bits, number, false); }
bool BOTestBit8(ByteView bits, int number) { return test_bit(bits, number); }
int BOFindBit8(ByteView bits, int count, bool set) { return find_bit(bits, count, set); }
int BOLowestSet8(std::uint8_t value, std::uint8_t* mask) { return lowest_bit(value, true, mask); }
int BOLowestClear8(std::uint8_t value, std::uint8_t* mask) { return lowest_bit(value, false, mask); }

void BOSetBit16(std::span<std::uint16_t> bits, int number) { put_bit(bits, number, true); }
void BOClearBit16(std::span<std::uint16_t> bits, int number) { put_bit(bits, number, false); }
bool BOTestBit16(std::span<const std::uint16_t> bits, int number) { return test_bit(bits, number); }
int BOFindBit16(std::span<const std::uint16_t> bits, int count, bool set) { return find_bit(bits, count, set); }
int BOLowestSet16(std::uint16_t value, std::uint16_t* mask) { return lowest_bit(value, true, mask); }
int BOLowestClear16(std::uint16_t value, std::uint16_t* mask) { return lowest_bit(value, false, mask); }

void BOSetBit32(std::span<std::uint32_t> bits, int number) { put_bit(bits, number, true); }
void BOClearBit32(std::span<std::uint32_t> bits, int number) { put_bit(bits, number, false); }
bool BOTestBit32(std::span<const std::uint32_t> bits, int number) { return test_bit(bits, number); }
int BOFindBit32(std::span<const std::uint32_t> bits, int count, bool set) { return find_bit(bits, count, set); }
int BOLowestSet32(std::uint32_t value, std::uint32_t* mask) { return lowest_bit(value, true, mask); }
int BOLowestClear32(std::uint32_t value, std::uint32_t* mask) { return lowest_bit(value, false, mask); }
