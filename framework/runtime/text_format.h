// printf-style formatting that knows the type of its arguments, and dates, times, amounts and codes.
//
//     %D   DayNumber        31/12/17    %#D 311217
//     %T   time of day      12:34       %+T 12:34:56    %#+T 123456
//     %F   Decimal          -1.234,50   %#F -1234,50
//     %B   integer, BigInt  1.234       %#B 1234
//     %R   FourCharCode     DBCF        %#R shows unprintable bytes as points
//     %t   count            tabs        %#t blanks      %61t character 61
//     %#s  a text that starts with its length
//
// D, T, F, B and t are never padded. F and B also take a size followed by an address. At a conversion that is
// malformed, has no argument left or one of another kind, the rest of the format is copied as it stands.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/four_char_code.h"
#include "framework/runtime/text.h"

/// One argument and its kind. It owns nothing.
struct FormatArgument {
    enum class Kind : std::uint8_t {
        Signed,
        Unsigned,
        Real,
        Day,
        Text,
        TerminatedText,
        Decimal,
        Bytes,
        Address,
        Counter
    };

    template <std::integral T>
    FormatArgument(T value)
        : kind(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), size(sizeof(T)),
          integer(static_cast<std::int64_t>(value)) {}
    template <class T>
    requires std::is_enum_v<T> FormatArgument(T value)
        : FormatArgument(static_cast<std::underlying_type_t<T>>(value)) {}
    template <class T>
    FormatArgument(Stored<T> value) : FormatArgument(value.get()) {}
    FormatArgument(ErrorCode code) : FormatArgument(code.value()) {}
    FormatArgument(double value) : kind(Kind::Real), real(value) {}
    FormatArgument(DayNumber day) : kind(Kind::Day), integer(day.value()) {}

    FormatArgument(std::string_view text) : kind(Kind::Text), size(text.size()), address(text.data()) {}
    FormatArgument(const std::string& text) : FormatArgument(std::string_view(text)) {}
    /// With its padding; pass trimmed() to leave that out.
    template <std::size_t N>
    FormatArgument(const Text<N>& text) : FormatArgument(text.view()) {}
    /// An array is never read past its end.
    template <std::convertible_to<const char*> T>
    FormatArgument(const T& text)
        : kind(std::is_array_v<T> ? Kind::Text : Kind::TerminatedText), size(std::extent_v<T>), address(text) {}

    FormatArgument(DecimalView value)
        : kind(Kind::Decimal), size(value.bytes().size()), address(value.bytes().data()) {}
    template <std::size_t N>
    FormatArgument(const Decimal<N>& value) : FormatArgument(value.view()) {}
    FormatArgument(const DecimalConstant& value) : FormatArgument(DecimalView(value)) {}
    FormatArgument(ByteView integer) : kind(Kind::Bytes), size(integer.size()), address(integer.data()) {}

    /// For %p, and after a size. The address of a 16- or 32-bit integer also serves %n.
    template <class T>
    requires(!std::convertible_to<T*, const char*>) FormatArgument(T* object) : kind(Kind::Address), address(object) {
        if constexpr (std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t>) {
            kind = Kind::Counter;
            size = sizeof(T);
        }
    }

    Kind kind;
    std::size_t size = 0;
    union {
        std::int64_t integer;
        double real;
        const void* address;
    };
};

using FormatArguments = std::span<const FormatArgument>;

std::string TXVFormat(std::string_view format, FormatArguments arguments);
/// Cuts the text to fit with its terminator. Returns the characters stored, or ER_PARAM for an empty buffer.
ErrorCode TXVFormat(std::span<char> buffer, std::string_view format, FormatArguments arguments);

template <class... Arguments>
[[nodiscard]] std::string TXFormat(std::string_view format, const Arguments&... arguments) {
    const std::array<FormatArgument, sizeof...(Arguments)> tagged{FormatArgument(arguments)...};
    return TXVFormat(format, tagged);
}

/// Puts the thousands separator into the integer part of a number's text.
std::string TXGroupDigits(std::string_view number);
