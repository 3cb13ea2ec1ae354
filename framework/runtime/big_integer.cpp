#include "framework/runtime/big_integer.h"

#include "framework/runtime/bits.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <functional>

namespace {

using Native = unsigned __int128;

bool is_zero(ByteView value) {
    return std::ranges::all_of(value, [](std::uint8_t byte) { return byte == 0; });
}

ByteVector magnitude_of(ByteView value) {
    ByteVector magnitude(value.begin(), value.end());
    DNBigIntAbs(magnitude);
    return magnitude;
}

/// value = value × factor + addend. Returns what passes the top byte.
int multiply_and_add(ByteSpan value, int factor, int addend) {
    int carry = addend;
    for (std::uint8_t& byte : value) {
        carry += byte * factor;
        byte = static_cast<std::uint8_t>(carry);
        carry >>= 8;
    }
    return carry;
}

/// Takes the value as unsigned, and returns the remainder.
int divide_by_small(ByteSpan value, int divisor) {
    int remainder = 0;
    for (auto byte = value.rbegin(); byte != value.rend(); ++byte) {
        remainder = remainder << 8 | *byte;
        *byte = static_cast<std::uint8_t>(remainder / divisor);
        remainder %= divisor;
    }
    return remainder;
}

bool fits_native(ByteView magnitude) { return is_zero(magnitude.subspan(std::min(magnitude.size(), sizeof(Native)))); }

Native to_native(ByteView magnitude) {
    BigInt<sizeof(Native)> bytes;
    BOWidenUnsigned(magnitude, bytes);
    return std::bit_cast<Native>(bytes);
}

void from_native(Native magnitude, ByteSpan out) {
    BOWidenUnsigned(std::bit_cast<BigInt<sizeof(Native)>>(magnitude), out);
}

/// The value becomes the quotient; returns the remainder.
ByteVector divide_magnitudes(ByteView divisor, ByteSpan value) {
    ByteVector remainder(value.size());
    if (fits_native(divisor) && fits_native(value) && !is_zero(divisor)) {
        from_native(to_native(value) % to_native(divisor), remainder);
        from_native(to_native(value) / to_native(divisor), value);
        return remainder;
    }
    for (std::size_t bit = 0; bit < 8 * value.size(); ++bit) {
        multiply_and_add(remainder, 2, multiply_and_add(value, 2, 0));
        if (DNBigIntSubtract(divisor, remainder))
            DNBigIntAdd(divisor, remainder);
        else
            value.front() |= 1;
    }
    return remainder;
}

void combine(ByteView source, ByteSpan destination, auto operation) {
    assert(source.size() == destination.size());
    std::ranges::transform(source, destination, destination.begin(), operation);
}

} // namespace

void DNBigIntZero(ByteSpan value) { std::ranges::fill(value, 0); }

void DNBigIntCopy(ByteView source, ByteSpan destination) { BOWidenSigned(source, destination); }

void DNBigIntSwap(ByteSpan a, ByteSpan b) { std::ranges::swap_ranges(a, b); }

void DNBigIntFromLong(std::int64_t integer, ByteSpan destination) { BOWidenSigned(bytes_of(integer), destination); }

std::int32_t DNBigIntToLong(ByteView value) {
    std::int32_t integer = 0;
    BOWidenSigned(value, writable_bytes_of(integer));
    return integer;
}

int DNBigIntSign(ByteView value) { return DNBigIntIsNegative(value) ? -1 : is_zero(value) ? 0 : 1; }

bool DNBigIntIsNegative(ByteView value) { return !value.empty() && value.back() >= 0x80; }

int DNBigIntAbs(ByteSpan value) {
    const int sign = DNBigIntSign(value);
    if (sign < 0)
        DNBigIntNegate(value);
    return sign;
}

void DNBigIntNegate(ByteSpan value) {
    DNBigIntNot(value);
    multiply_and_add(value, 1, 1);
}

int DNBigIntCompare(ByteView a, ByteView b) {
    assert(a.size() == b.size());
    if (DNBigIntIsNegative(a) != DNBigIntIsNegative(b))
        return DNBigIntIsNegative(a) ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

int DNBigIntSignificantBytes(ByteView value) {
    const bool negative = DNBigIntIsNegative(value);
    while (!value.empty() && value.back() == (negative ? 0xFF : 0))
        value = value.first(value.size() - 1);
    const bool needs_sign_byte = !value.empty() && DNBigIntIsNegative(value) != negative;
    return static_cast<int>(value.size()) + needs_sign_byte;
}

bool DNBigIntAdd(ByteView source, ByteSpan destination) {
    assert(source.size() == destination.size());
    int carry = 0;
    for (std::size_t i = 0; i < destination.size(); ++i) {
        carry += destination[i] + source[i];
        destination[i] = static_cast<std::uint8_t>(carry);
        carry >>= 8;
    }
    return carry != 0;
}

bool DNBigIntSubtract(ByteView source, ByteSpan destination) {
    assert(source.size() == destination.size());
    bool borrow = false;
    for (std::size_t i = 0; i < destination.size(); ++i) {
        const int difference = destination[i] - source[i] - borrow;
        destination[i] = static_cast<std::uint8_t>(difference);
        borrow = difference < 0;
    }
    return borrow;
}

void DNBigIntMultiply(ByteView a, ByteSpan b, ByteSpan high) {
    assert(a.size() == b.size());
    const std::size_t size = b.size();
    ByteVector product(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        int carry = 0;
        for (std::size_t j = 0; j < size; ++j) {
            carry += product[i + j] + a[i] * b[j];
            product[i + j] = static_cast<std::uint8_t>(carry);
            carry >>= 8;
        }
        product[i + size] = static_cast<std::uint8_t>(carry);
    }
    BOWidenUnsigned(product, b);
    BOWidenUnsigned(ByteView(product).subspan(size), high);
}

std::int32_t DNBigIntDivide(ByteView divisor, ByteSpan value, ByteSpan remainder) {
    assert(divisor.size() == value.size());
    const bool negative = DNBigIntIsNegative(divisor) != DNBigIntIsNegative(value);
    const ByteVector divisor_magnitude = magnitude_of(divisor);
    DNBigIntAbs(value);
    const ByteVector rest = divide_magnitudes(divisor_magnitude, value);
    if (negative)
        DNBigIntNegate(value);
    BOWidenUnsigned(rest, remainder);
    return DNBigIntToLong(rest);
}

std::int32_t DNBigIntModulo(ByteView divisor, ByteSpan value) { return DNBigIntDivide(divisor, value, value); }

int DNBigIntDivideBy10(ByteSpan value) {
    const int sign = DNBigIntAbs(value);
    const int digit = divide_by_small(value, 10);
    if (sign < 0)
        DNBigIntNegate(value);
    return sign * digit;
}

void DNBigIntTimesTenPlus(ByteSpan value, int digit) { multiply_and_add(value, 10, digit); }

void DNBigIntNot(ByteSpan value) { std::ranges::transform(value, value.begin(), std::bit_not<std::uint8_t>()); }
void DNBigIntOr(ByteView source, ByteSpan destination) { combine(source, destination, std::bit_or<std::uint8_t>()); }
void DNBigIntAnd(ByteView source, ByteSpan destination) { combine(source, destination, std::bit_and<std::uint8_t>()); }
void DNBigIntXor(ByteView source, ByteSpan destination) { combine(source, destination, std::bit_xor<std::uint8_t>()); }

int DNBigIntHalve(ByteSpan value) { return divide_by_small(value, 2); }
int DNBigIntShiftInNibble(ByteSpan value, int nibble) { return multiply_and_add(value, 16, nibble & 0x0F); }
int DNBigIntShiftInByte(ByteSpan value, std::uint8_t byte) { return multiply_and_add(value, 256, byte); }

std::string DNBigIntToText(ByteView value) {
    ByteVector magnitude = magnitude_of(value);
    std::string text;
    do
        text += static_cast<char>('0' + divide_by_small(magnitude, 10));
    while (!is_zero(magnitude));
    if (DNBigIntIsNegative(value))
        text += '-';
    std::ranges::reverse(text);
    return text;
}

int DNBigIntToText(ByteView value, std::span<char> area) {
    return copy_number_or_asterisks(DNBigIntToText(value), area);
}

void DNBigIntFromText(std::string_view text, ByteSpan destination) {
    DNBigIntZero(destination);
    const bool negative = take_minus(text);
    for (const char character : text)
        DNBigIntTimesTenPlus(destination, unchecked_digit(character));
    if (negative)
        DNBigIntNegate(destination);
}

std::uint8_t DNBitsShiftLeft(ByteSpan bits, std::size_t count, std::uint8_t fill) {
    std::ranges::reverse(bits);
    int pushed_out = 0;
    for (std::size_t i = 0; i < std::min(count / 8, bits.size() + 1); ++i)
        pushed_out = DNBigIntShiftInByte(bits, fill);
    pushed_out = pushed_out << count % 8 | multiply_and_add(bits, 1 << count % 8, 0);
    std::ranges::reverse(bits);
    return static_cast<std::uint8_t>(pushed_out);
}

std::uint8_t DNBitsShiftRight(ByteSpan bits, std::size_t count, std::uint8_t fill) {
    int pushed_out = 0;
    for (std::size_t i = 0; i < std::min(count / 8, bits.size() + 1); ++i)
        pushed_out = DNBigIntShiftInByte(bits, fill);
    std::ranges::reverse(bits);
    pushed_out = (divide_by_small(bits, 1 << count % 8) << 8 | pushed_out) >> count % 8;
    std::ranges::reverse(bits);
    return static_cast<std::uint8_t>(pushed_out);
}
