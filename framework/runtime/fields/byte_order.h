// Between the host's little-endian Windows-1252 and the big-endian, older character set of some stored formats.
// Everything converts in place, and for numbers the same call converts back.
#pragma once

#include "framework/runtime/fields/record_descriptor.h"
#include "framework/runtime/fields/wide_descriptor.h"

constexpr std::uint32_t BOSwapLong(std::uint32_t value) { return __builtin_bswap32(value); }

void BOFlipBytes(ByteSpan bytes);

template <PlainBytes T>
requires(sizeof(T) == 2) void BOFlipWord(T& value) { BOFlipBytes(writable_bytes_of(value)); }

template <PlainBytes T>
requires(sizeof(T) == 4) void BOFlipLong(T& value) { BOFlipBytes(writable_bytes_of(value)); }

/// Every whole 32-bit value.
void BOFlipLongs(ByteSpan values);

/// The byte of sign and scale stays first.
void BOFlipDecimal(ByteSpan decimal);

/// Each size reverses that many bytes, or passes over them if it is negative. Returns the bytes covered, and stops at a
/// field that `bytes` does not hold whole.
std::size_t BOFlipFields(ByteSpan bytes, std::initializer_list<int> sizes);
std::size_t BOFlipFieldsArray(std::size_t count, ByteSpan bytes, std::initializer_list<int> sizes);

enum class FlipMode {
    Numbers = 0,
    ToHost = 2,   ///< Numbers and texts.
    ToStored = 4, ///< Numbers and texts.
    TextsToHost = 32,
    TextsToStored = 64,
};

/// A descriptor with no record is a fatal error.
void BOFlipRecord(RecordDescriptor descriptor, FlipMode mode);

/// Reverses the numbers in every mode.
void BOFlipValueRecord(WideDescriptor descriptor, FlipMode mode);

enum class FlipDirection { ToHost = 0, ToStored = 1 };

/// A narrow descriptor in a file. Its FormField entries follow it.
struct FormImageHead {
    UInt16 field_count;
    UInt16 record_size;
    std::array<std::uint8_t, 8> reserved{};
};

/// A wide descriptor in a file. Its WideField entries follow it.
struct ValueImageHead {
    UInt32 field_count;
    UInt32 record_size;
    UInt32 reserved_word;
    std::array<std::uint8_t, 12> reserved{};
    std::array<UInt32, 10> table_header;
};

static_assert(sizeof(FormImageHead) == 12 && sizeof(ValueImageHead) == 64);

/// An image shorter than its head is a fatal error.
void BOFlipFormImage(ByteSpan image, FlipDirection direction);
void BOFlipValueImage(ByteSpan image, FlipDirection direction);

/// Fills the field as TXPadCopy does, and returns the text's length.
std::size_t TXPutPadded(std::span<char> field, std::string_view text);

enum class TrailingBlanks { Drop, Keep };

std::string TXGetTrimmed(std::string_view field, TrailingBlanks blanks = TrailingBlanks::Drop);
