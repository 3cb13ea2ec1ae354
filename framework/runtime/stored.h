// Integers and enums as they lie in a stored record: little-endian, at any address.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

/// A T of alignment 1, so that a struct of such fields is packed by itself and a reference to a field is always valid.
template <class T>
class Stored {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);

public:
    constexpr Stored() = default;
    constexpr Stored(T value) : bytes_(std::bit_cast<Bytes>(value)) {}

    constexpr T get() const { return std::bit_cast<T>(bytes_); }
    constexpr operator T() const { return get(); }

    constexpr Stored& operator+=(T other) { return *this = static_cast<T>(get() + other); }
    constexpr Stored& operator-=(T other) { return *this = static_cast<T>(get() - other); }
    constexpr Stored& operator|=(T other) { return *this = static_cast<T>(get() | other); }
    constexpr Stored& operator&=(T other) { return *this = static_cast<T>(get() & other); }
    constexpr Stored& operator++() { return *this += 1; }
    constexpr Stored& operator--() { return *this -= 1; }

private:
    using Bytes = std::array<std::uint8_t, sizeof(T)>;
    Bytes bytes_{};
};

using Int16 = Stored<std::int16_t>;
using Int32 = Stored<std::int32_t>;
using UInt16 = Stored<std::uint16_t>;
using UInt32 = Stored<std::uint32_t>;
