// Bit arrays, and integers that change their width.
#pragma once

#include "framework/runtime/bytes.h"

/// Between little-endian integers; a narrower destination gets the low bytes. The two may overlap.
void BOWidenSigned(ByteView source, ByteSpan destination);
void BOWidenUnsigned(ByteView source, ByteSpan destination);

constexpr std::uint16_t BOSwap16(std::uint16_t value) { return static_cast<std::uint16_t>(value << 8 | value >> 8); }

/// Bit 0 is the lowest of the first element. A bit outside the array is clear, and stays so.
void BOSetBit8(ByteSpan bits, int number);
void BOSetBit16(std::span<std::uint16_t> bits, int number);
void BOSetBit32(std::span<std::uint32_t> bits, int number);
void BOClearBit8(ByteSpan bits, int number);
void BOClearBit16(std::span<std::uint16_t> bits, int number);
void BOClearBit32(std::span<std::uint32_t> bits, int number);
bool BOTestBit8(ByteView bits, int number);
bool BOTestBit16(std::span<const std::uint16_t> bits, int number);
bool BOTestBit32(std::span<const std::uint32_t> bits, int number);

/// The first set, or clear, bit among the first `count`; -1 when there is none.
int BOFindBit8(ByteView bits, int count, bool set);
int BOFindBit16(std::span<const std::uint16_t> bits, int count, bool set);
int BOFindBit32(std::span<const std::uint32_t> bits, int count, bool set);

/// -1 when there is none. `mask` gets that bit alone.
int BOLowestSet8(std::uint8_t value, std::uint8_t* mask = nullptr);
int BOLowestSet16(std::uint16_t value, std::uint16_t* mask = nullptr);
int BOLowestSet32(std::uint32_t value, std::uint32_t* mask = nullptr);
int BOLowestClear8(std::uint8_t value, std::uint8_t* mask = nullptr);
int BOLowestClear16(std::uint16_t value, std::uint16_t* mask = nullptr);
int BOLowestClear32(std::uint32_t value, std::uint32_t* mask = nullptr);
