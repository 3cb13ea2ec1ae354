// Integers of any number of bytes: little-endian two's complement, changed in place, wrapping on overflow.
// Two arguments of one call have the same size; an empty optional result is not wanted.
#pragma once

#include "framework/runtime/bytes.h"

#include <array>
#include <string>

template <std::size_t N>
using BigInt = std::array<std::uint8_t, N>;

void DNBigIntZero(ByteSpan value);
void DNBigIntCopy(ByteView source, ByteSpan destination);
void DNBigIntSwap(ByteSpan a, ByteSpan b);
void DNBigIntFromLong(std::int64_t integer, ByteSpan destination);
/// The low 32 bits.
std::int32_t DNBigIntToLong(ByteView value);

int DNBigIntSign(ByteView value);
bool DNBigIntIsNegative(ByteView value);
/// Returns the previous sign.
int DNBigIntAbs(ByteSpan value);
void DNBigIntNegate(ByteSpan value);
/// -1, 0 or 1, right even where a - b would overflow.
int DNBigIntCompare(ByteView a, ByteView b);
/// The fewest bytes that hold the value with its sign; none for 0 and -1.
int DNBigIntSignificantBytes(ByteView value);

/// True on a carry out of the top byte.
bool DNBigIntAdd(ByteView source, ByteSpan destination);
/// True on a borrow.
bool DNBigIntSubtract(ByteView source, ByteSpan destination);
/// b = a × b; `high` gets the upper half of the unsigned product.
void DNBigIntMultiply(ByteView a, ByteSpan b, ByteSpan high = {});
/// Cuts toward zero. The remainder is that of the magnitudes, and its low 32 bits are returned.
/// A zero divisor gives -1 (1 for a negative value) and leaves the whole magnitude as the remainder.
std::int32_t DNBigIntDivide(ByteView divisor, ByteSpan value, ByteSpan remainder = {});
std::int32_t DNBigIntModulo(ByteView divisor, ByteSpan value);
/// Returns the dropped digit, negative for a negative value.
int DNBigIntDivideBy10(ByteSpan value);
void DNBigIntTimesTenPlus(ByteSpan value, int digit);

void DNBigIntNot(ByteSpan value);
void DNBigIntOr(ByteView source, ByteSpan destination);
void DNBigIntAnd(ByteView source, ByteSpan destination);
void DNBigIntXor(ByteView source, ByteSpan destination);
/// These three return the bits that are shifted out.
int DNBigIntHalve(ByteSpan value);
int DNBigIntShiftInNibble(ByteSpan value, int nibble);
int DNBigIntShiftInByte(ByteSpan value, std::uint8_t byte);

std::string DNBigIntToText(ByteView value);
/// With a terminator; asterisks when it does not fit. Returns the full length, or -1 for an empty area.
int DNBigIntToText(ByteView value, std::span<char> area);
/// Does not validate: after a leading minus, every character counts as the digit of its low four bits.
void DNBigIntFromText(std::string_view text, ByteSpan destination);

/// For strings whose first byte is the most significant. `fill` replaces whole bytes; the last bits to be pushed out
/// are returned as they would lie in the neighbouring byte.
std::uint8_t DNBitsShiftLeft(ByteSpan bits, std::size_t count, std::uint8_t fill);
std::uint8_t DNBitsShiftRight(ByteSpan bits, std::size_t count, std::uint8_t fill);
