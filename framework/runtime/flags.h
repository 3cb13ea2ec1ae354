// Lets the members of an enum class be combined as bits, without letting those of two enums mix.
#pragma once

#include <type_traits>

/// Gives `Enum` the operators | & ~ |= &=, `has(set, bits)` (any of the bits) and `set_bits(set, bits, on)`.
#define FLAG_ENUM(Enum)                                                                                                \
    constexpr Enum operator|(Enum a, Enum b) { return static_cast<Enum>(to_underlying(a) | to_underlying(b)); }        \
    constexpr Enum operator&(Enum a, Enum b) { return static_cast<Enum>(to_underlying(a) & to_underlying(b)); }        \
    constexpr Enum operator~(Enum a) { return static_cast<Enum>(~to_underlying(a)); }                                  \
    constexpr Enum& operator|=(Enum& a, Enum b) { return a = a | b; }                                                  \
    constexpr Enum& operator&=(Enum& a, Enum b) { return a = a & b; }                                                  \
    constexpr void set_bits(Enum& set, Enum bits, bool on) { set = on ? set | bits : set & ~bits; }                    \
    constexpr bool has(Enum set, Enum bits) { return (set & bits) != Enum{}; }                                         \
    static_assert(std::is_enum_v<Enum>)

template <class Enum>
constexpr std::underlying_type_t<Enum> to_underlying(Enum value) {
    return static_cast<std::underlying_type_t<Enum>>(value);
}
