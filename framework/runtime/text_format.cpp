#include "framework/runtime/text_format.h"

#include "framework/runtime/big_integer.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/international.h"
#include "framework/runtime/text_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

using Kind = FormatArgument::Kind;
/// None when the conversion is refused.
using Converted = std::optional<std::string>;

/// The widest text that a conversion may ask for.
constexpr int max_width = 509;

class ArgumentQueue {
public:
    explicit ArgumentQueue(FormatArguments arguments) : rest_(arguments) {}

    /// The next argument, if it is of one of these kinds.
    const FormatArgument* take(std::same_as<Kind> auto... kinds) {
        if (rest_.empty() || ((rest_.front().kind != kinds) && ...))
            return nullptr;
        const FormatArgument* argument = &rest_.front();
        rest_ = rest_.subspan(1);
        return argument;
    }

    const FormatArgument* take_integer() { return take(Kind::Signed, Kind::Unsigned); }

    /// The bytes at the next argument, if it is an address.
    std::optional<ByteView> take_bytes(std::int64_t size) {
        const FormatArgument* argument = take(Kind::Address, Kind::Counter);
        if (!argument || !argument->address || size <= 0)
            return std::nullopt;
        return ByteView(static_cast<const std::uint8_t*>(argument->address), size);
    }

private:
    FormatArguments rest_;
};

struct Conversion {
    bool left_justified = false;
    bool zero_fill = false;
    bool plus = false;
    bool blank_for_plus = false;
    bool alternate = false;
    int width = 0;
    std::optional<int> precision;
    char size = 0;
    char letter = 0;

    bool is_one_of(std::string_view letters) const { return letters.find(letter) != letters.npos; }
    std::string sign(bool negative) const { return negative ? "-" : plus ? "+" : blank_for_plus ? " " : ""; }
};

ByteView bytes_at(const FormatArgument& argument) {
    return {static_cast<const std::uint8_t*>(argument.address), argument.size};
}

/// Takes the first character off the format if it is one of these.
char take_one_of(std::string_view& format, std::string_view characters) {
    if (format.empty() || characters.find(format.front()) == characters.npos)
        return 0;
    const char taken = format.front();
    format.remove_prefix(1);
    return taken;
}

/// Digits, or an asterisk and its argument.
std::optional<int> take_number(std::string_view& format, ArgumentQueue& arguments) {
    constexpr std::int64_t limit = INT32_MAX;
    if (take_one_of(format, "*")) {
        const FormatArgument* argument = arguments.take_integer();
        return argument ? std::optional<int>(std::clamp(argument->integer, -limit, limit)) : std::nullopt;
    }
    std::int64_t number = 0;
    while (const char digit = take_one_of(format, "0123456789"))
        number = std::min(number * 10 + (digit - '0'), limit);
    return static_cast<int>(number);
}

bool takes_its_modifiers(const Conversion& conversion) {
    if (conversion.is_one_of("diuoxXnDTFBRt"))
        return conversion.size != 'L';
    if (conversion.is_one_of("eEfgG"))
        return conversion.size != 'h' && conversion.size != 'l';
    if (conversion.letter == 'c')
        return !conversion.size && !conversion.precision;
    return conversion.letter == 'p' || (conversion.letter == 's' && !conversion.size);
}

/// Takes what follows a percent sign off the format.
std::optional<Conversion> TXParseFormatSpec(std::string_view& format, ArgumentQueue& arguments) {
    Conversion conversion;
    if (take_one_of(format, "%"))
        return Conversion{.letter = '%'};

    while (const char flag = take_one_of(format, " +#-0")) {
        conversion.blank_for_plus |= flag == ' ';
        conversion.plus |= flag == '+';
        conversion.alternate |= flag == '#';
        conversion.left_justified |= flag == '-';
        conversion.zero_fill |= flag == '0';
    }

    const std::optional<int> width = take_number(format, arguments);
    if (!width || std::abs(*width) > max_width)
        return std::nullopt;
    conversion.width = std::abs(*width);
    conversion.left_justified |= *width < 0;

    if (take_one_of(format, ".")) {
        const std::optional<int> precision = take_number(format, arguments);
        if (!precision)
            return std::nullopt;
        if (*precision >= 0)
            conversion.precision = precision;
    }

    conversion.size = take_one_of(format, "hlL");
    if (format.empty())
        return std::nullopt;
    conversion.letter = format.front();
    format.remove_prefix(1);
    if (conversion.left_justified || (conversion.precision && conversion.is_one_of("diuoxXp")))
        conversion.zero_fill = false;
    return takes_its_modifiers(conversion) ? std::optional(conversion) : std::nullopt;
}

/// The argument as the conversion sees it: cut by h, and without a sign unless the conversion has one.
__int128 integer_value(const FormatArgument& argument, const Conversion& conversion) {
    const bool is_signed = conversion.is_one_of("di");
    if (conversion.size == 'h')
        return is_signed ? static_cast<std::int16_t>(argument.integer) : static_cast<std::uint16_t>(argument.integer);
    if (is_signed && argument.kind == Kind::Signed)
        return argument.integer;
    if (argument.size == sizeof(std::uint64_t))
        return static_cast<std::uint64_t>(argument.integer);
    return static_cast<std::uint32_t>(argument.integer);
}

Converted TXFormatInteger(const FormatArgument& argument, const Conversion& conversion) {
    const __int128 value = integer_value(argument, conversion);
    const int base = conversion.is_one_of("xX") ? 16 : conversion.letter == 'o' ? 8 : 10;
    int precision = conversion.precision.value_or(1);
    if (value == 0 && precision == 0)
        return conversion.letter == 'o' && conversion.alternate ? "0" : "";

    char buffer[24];
    const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    std::string digits(buffer, std::to_chars(buffer, std::end(buffer), magnitude, base).ptr);
    if (base == 8 && conversion.alternate && value != 0)
        digits.insert(0, "0");

    std::string text = conversion.is_one_of("di") ? conversion.sign(value < 0) : "";
    if (base == 16 && conversion.alternate)
        text += "0x";
    if (conversion.zero_fill)
        precision = conversion.width - static_cast<int>(text.size());
    if (std::ssize(digits) + precision >= max_width)
        return std::nullopt;
    text.append(std::max<std::ptrdiff_t>(precision - std::ssize(digits), 0), '0').append(digits);
    return conversion.letter == 'X' ? TXToUpper(text) : text;
}

/// The significant digits of a real number: d.ddd × 10^exponent, with no zeros at the end. Zero has no digits.
class RealDigits {
public:
    explicit RealDigits(double magnitude) {
        // The shortest digits that identify the number, so that 0.3 is not cut to 0.299999999999999.
        char buffer[32];
        char* end = std::to_chars(buffer, std::end(buffer), magnitude, std::chars_format::scientific).ptr;
        char* mark = std::find(buffer, end, 'e');
        std::copy_if(buffer, mark, std::back_inserter(digits_), TXIsDigit);
        std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent_);
        cut_to(max_digits);
    }

    int count() const { return static_cast<int>(digits_.size()); }
    int exponent() const { return exponent_; }

    /// Half up, to so many digits.
    void round_to(int kept) {
        const bool carries = digit(kept) >= '5';
        if (!carries) {
            cut_to(std::max(kept, 0));
            return;
        }
        digits_.resize(kept);
        digits_.erase(digits_.find_last_not_of('9') + 1);
        if (digits_.empty()) {
            digits_ = "1";
            ++exponent_;
        } else {
            ++digits_.back();
        }
    }

    std::string fixed(int decimals, bool force_point) const { return with_point(exponent_ + 1, decimals, force_point); }

    std::string scientific(int decimals, bool force_point, char mark) const {
        return with_point(1, decimals, force_point) + TXFormat("%c%+.2d", mark, exponent_);
    }

private:
    static constexpr int max_digits = 15;

    char digit(int index) const { return index >= 0 && index < count() ? digits_[index] : '0'; }

    void cut_to(int kept) {
        digits_.resize(std::min(kept, count()));
        digits_.erase(digits_.find_last_not_of('0') + 1);
    }

    std::string with_point(int whole_digits, int decimals, bool force_point) const {
        std::string text = whole_digits > 0 ? "" : "0";
        for (int i = 0; i < whole_digits; ++i)
            text += digit(i);
        if (decimals > 0 || force_point)
            text += '.';
        for (int i = 0; i < decimals; ++i)
            text += digit(whole_digits + i);
        return text;
    }

    std::string digits_;
    int exponent_ = 0;
};

std::string real_text(RealDigits digits, int precision, const Conversion& conversion) {
    const bool force_point = conversion.alternate;
    const char mark = conversion.is_one_of("EG") ? 'E' : 'e';
    if (conversion.letter == 'f') {
        digits.round_to(digits.exponent() + 1 + precision);
        return digits.fixed(precision, force_point);
    }
    if (conversion.is_one_of("eE")) {
        digits.round_to(precision + 1);
        return digits.scientific(precision, force_point, mark);
    }

    precision = std::max(precision, 1);
    digits.round_to(precision);
    const int shown = conversion.alternate ? precision : digits.count();
    if (digits.exponent() < -4 || digits.exponent() >= precision)
        return digits.scientific(shown - 1, force_point, mark);
    return digits.fixed(shown - digits.exponent() - 1, force_point);
}

Converted TXFormatReal(double value, const Conversion& conversion) {
    const int precision = conversion.precision.value_or(6);
    if (precision > max_width)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : "Inf";

    const std::string text = real_text(RealDigits(std::abs(value)), precision, conversion);
    if (std::ssize(text) > max_width)
        return std::nullopt;
    const std::string sign = conversion.sign(value < 0);
    const std::ptrdiff_t zeros = conversion.zero_fill ? conversion.width - std::ssize(sign) - std::ssize(text) : 0;
    return sign + std::string(std::max<std::ptrdiff_t>(zeros, 0), '0') + text;
}

Converted format_address(ArgumentQueue& arguments) {
    const Conversion hexadecimal{.alternate = true, .precision = 8, .letter = 'x'};
    if (const FormatArgument* integer = arguments.take_integer())
        return TXFormatInteger(*integer, hexadecimal);
    if (const FormatArgument* pointer = arguments.take(Kind::Address, Kind::Counter, Kind::TerminatedText))
        return TXFormatInteger(reinterpret_cast<std::uintptr_t>(pointer->address), hexadecimal);
    return std::nullopt;
}

Converted format_text(const Conversion& conversion, ArgumentQueue& arguments) {
    const FormatArgument* argument = arguments.take(Kind::Text, Kind::TerminatedText, Kind::Bytes);
    if (!argument)
        return std::nullopt;
    if (!argument->address)
        return "";

    const auto* first = static_cast<const char*>(argument->address);
    const std::size_t precision = conversion.precision.value_or(INT32_MAX);
    const std::size_t readable = argument->kind == Kind::TerminatedText ? SIZE_MAX : argument->size;
    if (!conversion.alternate)
        return std::string(first, strnlen(first, std::min(readable, precision)));
    if (readable == 0)
        return "";
    const std::size_t length = std::min({std::size_t{static_cast<std::uint8_t>(*first)}, readable - 1, precision});
    return std::string(first + 1, argument->kind == Kind::TerminatedText ? strnlen(first + 1, length) : length);
}

Converted decimal_text(ArgumentQueue& arguments) {
    std::optional<ByteView> bytes;
    if (const FormatArgument* decimal = arguments.take(Kind::Decimal))
        bytes = bytes_at(*decimal);
    else if (const FormatArgument* size = arguments.take_integer())
        bytes = arguments.take_bytes(size->integer);
    if (!bytes || !DecimalView::is_valid_size(bytes->size()))
        return std::nullopt;
    return DNToText(DecimalView(*bytes));
}

Converted big_integer_text(ArgumentQueue& arguments) {
    if (const FormatArgument* bytes = arguments.take(Kind::Bytes))
        return DNBigIntToText(bytes_at(*bytes));
    const FormatArgument* integer = arguments.take_integer();
    if (!integer)
        return std::nullopt;
    if (const auto bytes = arguments.take_bytes(integer->integer))
        return DNBigIntToText(*bytes);
    return TXFormatInteger(*integer, {.letter = 'd'});
}

Converted grouped(const Converted& number, const Conversion& conversion) {
    return number && !conversion.alternate ? TXGroupDigits(*number) : number;
}

Converted format_day(const Conversion& conversion, ArgumentQueue& arguments) {
    const FormatArgument* day = arguments.take(Kind::Day, Kind::Signed, Kind::Unsigned);
    if (!day)
        return std::nullopt;
    return DTDateToText(DayNumber(static_cast<int>(day->integer)),
                        conversion.alternate ? DateText::Digits : DateText::Separators);
}

Converted store_count(std::size_t count, ArgumentQueue& arguments) {
    const FormatArgument* counter = arguments.take(Kind::Counter);
    if (!counter || !counter->address)
        return std::nullopt;
    std::memcpy(const_cast<void*>(counter->address), &count, counter->size);
    return "";
}

/// The conversions that take one integer.
Converted format_from_integer(const FormatArgument& argument, const Conversion& conversion) {
    const std::int64_t value = argument.integer;
    switch (conversion.letter) {
        case 'c': return std::string(1, static_cast<char>(value));
        case 'T':
            return DTTimeToText(static_cast<TimeOfDay>(value),
                                (conversion.alternate ? TimeText::Digits : TimeText::Separators) |
                                    (conversion.plus ? TimeText::Seconds : TimeText::Digits));
        case 'R':
            return TXCodeToText(static_cast<FourCharCode>(value),
                                conversion.alternate ? CodeText::UnprintableAsPoint : CodeText::ZeroAsBlank);
        case 't':
            if (value < 0 || value > max_width)
                return std::nullopt;
            return std::string(value, conversion.width       ? static_cast<char>(conversion.width)
                                      : conversion.alternate ? ' '
                                                             : '\t');
        default: return TXFormatInteger(argument, conversion);
    }
}

Converted convert(const Conversion& conversion, ArgumentQueue& arguments, std::size_t produced) {
    switch (conversion.letter) {
        case '%': return "%";
        case 's': return format_text(conversion, arguments);
        case 'p': return format_address(arguments);
        case 'n': return store_count(produced, arguments);
        case 'D': return format_day(conversion, arguments);
        case 'F': return grouped(decimal_text(arguments), conversion);
        case 'B': return grouped(big_integer_text(arguments), conversion);
        default: break;
    }
    if (conversion.is_one_of("eEfgG")) {
        const FormatArgument* real = arguments.take(Kind::Real);
        return real ? TXFormatReal(real->real, conversion) : std::nullopt;
    }
    const FormatArgument* integer = arguments.take_integer();
    return integer ? format_from_integer(*integer, conversion) : std::nullopt;
}

void append_padded(std::string& result, std::string_view text, const Conversion& conversion) {
    const std::size_t width = conversion.is_one_of("DTFBtn") ? 0 : conversion.width;
    const std::size_t padding = width - std::min(width, text.size());
    if (conversion.left_justified)
        result.append(text).append(padding, ' ');
    else
        result.append(padding, conversion.zero_fill ? '0' : ' ').append(text);
}

} // namespace

std::string TXVFormat(std::string_view format, FormatArguments arguments) {
    ArgumentQueue queue(arguments);
    std::string result;
    for (std::size_t percent = format.find('%'); percent != format.npos; percent = format.find('%')) {
        result += format.substr(0, percent);
        format.remove_prefix(percent);

        std::string_view rest = format.substr(1);
        const std::optional<Conversion> conversion = TXParseFormatSpec(rest, queue);
        const Converted text = conversion ? convert(*conversion, queue, result.size()) : std::nullopt;
        if (!text)
            break;
        append_padded(result, *text, *conversion);
        format = rest;
    }
    result += format;
    return result;
}

ErrorCode TXVFormat(std::span<char> buffer, std::string_view format, FormatArguments arguments) {
    if (buffer.empty())
        return ER_PARAM;
    const std::size_t length = TXVFormat(format, arguments).copy(buffer.data(), buffer.size() - 1);
    buffer[length] = '\0';
    return static_cast<std::int32_t>(length);
}

std::string TXGroupDigits(std::string_view number) {
    constexpr std::string_view digits = "0123456789";
    std::string text(number);
    const std::size_t first = std::min(number.find_first_of(digits), number.size());
    std::size_t position = std::min(number.find_first_not_of(digits, first), number.size());
    while (position > first + 3) {
        position -= 3;
        text.insert(position, 1, international().thousands_separator);
    }
    return text;
}
