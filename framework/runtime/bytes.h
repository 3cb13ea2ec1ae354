// Stretches of raw bytes, and the few places where a typed value is seen as one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

using ByteView = std::span<const std::uint8_t>;
using ByteSpan = std::span<std::uint8_t>;
using ByteVector = std::vector<std::uint8_t>;

/// A value that is all in its own bytes, with no padding: a number, a Text, a Decimal, a stored record.
template <class T>
concept PlainBytes = std::has_unique_object_representations_v<T> && !std::is_pointer_v<T> &&
                     !std::is_convertible_v<T, std::string_view> && !std::is_convertible_v<T, ByteView>;

template <PlainBytes T>
ByteView bytes_of(const T& value) {
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

template <PlainBytes T>
ByteSpan writable_bytes_of(T& value) {
    return {reinterpret_cast<std::uint8_t*>(&value), sizeof value};
}

inline ByteView bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view text_of(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
