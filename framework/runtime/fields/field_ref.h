// The types a field can have, and a reference to one value of such a type.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/stored.h"
#include "framework/runtime/text.h"

/// Odd types are numbers, even ones texts. A group's type comes from group_type().
enum class FieldType : std::uint16_t {
    Text = 0,
    Integer = 3, ///< Signed, of the field's size.
    Date = 5,
    Time = 7,        ///< Milliseconds of the day, or no_time.
    CodedText = 8,   ///< Shown and parsed by the application, as is the next.
    CodedNumber = 9, ///< A numeric code, a position in a list or an AmountPair.
    Decimal = 11,
};

inline constexpr std::uint16_t group_type_bit = 0x8000;
inline constexpr std::uint16_t type_number_bits = 0x3FFF;

/// The type of a group's header. In a narrow layout `number` counts the entries that follow as its members, nested ones
/// included; in a wide layout it is the place of the group's own layout.
constexpr FieldType group_type(std::size_t number) { return static_cast<FieldType>(group_type_bit | number); }
constexpr bool is_group(FieldType type) { return (to_underlying(type) & group_type_bit) != 0; }
constexpr std::size_t group_number(FieldType type) { return to_underlying(type) & type_number_bits; }
constexpr bool is_numeric(FieldType type) { return !is_group(type) && to_underlying(type) % 2 == 1; }

struct ConstFieldRef {
    ByteView bytes;
    FieldType type = FieldType::Text;
};

struct FieldRef {
    ByteSpan bytes;
    FieldType type = FieldType::Text;
    std::int16_t slot = 0; ///< For the caller's own use.

    operator ConstFieldRef() const { return {bytes, type}; }
};

/// The field type of a C++ type, for those that have one.
template <class T>
struct FieldTypeOf;

template <FieldType Type>
using FieldTypeIs = std::integral_constant<FieldType, Type>;

template <std::size_t N>
struct FieldTypeOf<Text<N>> : FieldTypeIs<FieldType::Text> {};
template <class T>
struct FieldTypeOf<Stored<T>> : FieldTypeIs<FieldType::Integer> {};
template <std::signed_integral T>
struct FieldTypeOf<T> : FieldTypeIs<FieldType::Integer> {};
template <>
struct FieldTypeOf<DayNumber> : FieldTypeIs<FieldType::Date> {};
template <std::size_t N>
struct FieldTypeOf<Decimal<N>> : FieldTypeIs<FieldType::Decimal> {};
template <>
struct FieldTypeOf<AmountPair> : FieldTypeIs<FieldType::CodedNumber> {};

template <class T>
concept FieldValue = requires {
    FieldTypeOf<T>::value;
};

/// A typed value as a field: `FVValueToText(field_of(entry.date), format)`.
template <FieldValue T>
FieldRef field_of(T& value) {
    return {writable_bytes_of(value), FieldTypeOf<T>::value};
}

template <FieldValue T>
ConstFieldRef field_of(const T& value) {
    return {bytes_of(value), FieldTypeOf<T>::value};
}

inline ConstFieldRef field_of(std::string_view text) { return {bytes_of(text), FieldType::Text}; }

/// Blanks for a text, zeros for a number.
void clear_field(FieldRef field);

/// Copies the field's size in bytes and returns it; ER_PARAM when there are fewer.
ErrorCode FVSetFieldBytes(ByteView bytes, FieldRef field);

/// The type in the low half, the slot in the high half.
std::uint32_t FVRefTypeWord(const FieldRef& field);
void FVSetRefTypeWord(FieldRef& field, std::uint32_t word);

std::uint8_t FVXorChecksum(ByteView bytes);
