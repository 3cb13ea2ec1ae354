// The busiest operations are flattened, which keeps their work integers in registers.
#include "framework/runtime/decimal.h"

#include "framework/runtime/international.h"
#include "framework/runtime/text_tools.h"
#include "framework/runtime/work_integer.h"

#include <optional>
#include <ostream>

using decimal_internals::Magnitude;
using decimal_internals::Native;
using decimal_internals::WorkInteger;

namespace {

bool is_valid_scale(int scale) { return scale >= 0 && scale <= max_decimal_scale; }

/// Quantities, amounts and the smaller sizes fit their magnitude in one word.
bool is_small(ByteView bytes) { return bytes.size() <= sizeof(std::uint64_t); }

[[gnu::always_inline]] inline std::uint64_t small_magnitude(ByteView bytes) {
    std::uint64_t word = 0;
    if (bytes.size() == sizeof(Amount)) {
        std::memcpy(&word, bytes.data(), sizeof(Amount));
    } else if (bytes.size() == sizeof(Quantity)) {
        std::memcpy(&word, bytes.data(), sizeof(Quantity));
    } else {
        for (std::size_t i = bytes.size(); i > 0; --i)
            word = word << 8 | bytes[i - 1];
    }
    return word >> 8;
}

/// As store: the low bytes of a magnitude that does not fit are kept.
[[gnu::always_inline]] inline ErrorCode store_small(std::uint64_t magnitude, std::uint8_t first, ByteSpan bytes) {
    std::uint64_t image = magnitude << 8 | first;
    if (bytes.size() == sizeof(Amount)) {
        std::memcpy(bytes.data(), &image, sizeof(Amount));
    } else if (bytes.size() == sizeof(Quantity)) {
        std::memcpy(bytes.data(), &image, sizeof(Quantity));
    } else {
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(image);
            image >>= 8;
        }
    }
    return magnitude >> 8 * (bytes.size() - 1) == 0 ? ok : ER_RANGE;
}

std::uint8_t first_byte(int scale, bool negative) {
    return static_cast<std::uint8_t>(scale | (negative ? DecimalView::sign_bit : 0));
}

/// A magnitude that fits a word is read as one; a pair's goes byte by byte.
Native magnitude_of(DecimalView value) {
    const ByteView bytes = value.bytes();
    if (is_small(bytes))
        return small_magnitude(bytes);
    Native magnitude = 0;
    for (std::size_t i = bytes.size() - 1; i > 0; --i)
        magnitude = magnitude << 8 | bytes[i];
    return magnitude;
}

/// Keeps the low bytes of a magnitude that does not fit.
ErrorCode store(const Magnitude& magnitude, bool negative, int scale, DecimalRef out) {
    const ByteSpan bytes = out.bytes();
    Native image = magnitude.low << 8 | first_byte(scale, negative);
    if (const auto word = static_cast<std::uint64_t>(image); bytes.size() == sizeof word) {
        std::memcpy(bytes.data(), &word, sizeof word);
    } else {
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(image);
            image >>= 8;
        }
    }
    return magnitude.high == 0 && magnitude.low >> 8 * (bytes.size() - 1) == 0 ? ok : ER_RANGE;
}

WorkInteger unpack(DecimalView value, int scale) {
    WorkInteger work({magnitude_of(value)}, value.has_minus());
    work.rescale(scale, value.scale(), Rounding::Cut);
    return work;
}

/// Stores a work integer that has `work_scale` decimals at the scale of the result.
ErrorCode pack(WorkInteger work, int work_scale, int scale, Rounding mode, DecimalRef out) {
    if (!is_valid_scale(scale))
        return ER_PARAM;
    work.rescale(scale, work_scale, mode);
    TRY(store(work.magnitude(), work.is_negative(), scale, out));
    return work.overflowed() ? ER_RANGE : ok;
}

/// As pack, but the minus sign stays on a zero.
ErrorCode pack_with_sign(const WorkInteger& work, bool minus, int work_scale, int scale, Rounding mode,
                         DecimalRef out) {
    const ErrorCode result = pack(work, work_scale, scale, mode, out);
    if (result != ER_PARAM)
        out.bytes()[0] = first_byte(scale, minus);
    return result;
}

int larger_scale(DecimalView a, DecimalView b) { return std::max(a.scale(), b.scale()); }

int result_scale(ScaleRule rule, DecimalView operand, DecimalView accumulator) {
    return DNPickScale(operand.scale(), accumulator.scale(), rule);
}

/// a + b or a - b, at the larger scale.
WorkInteger sum_of(DecimalView a, DecimalView b, bool subtract) {
    const int scale = larger_scale(a, b);
    WorkInteger sum = unpack(b, scale);
    if (subtract)
        sum.negate();
    sum.add(unpack(a, scale));
    return sum;
}

/// The sum of two small decimals of one scale, kept at that scale, as the work integers give it.
[[gnu::always_inline]] inline std::optional<ErrorCode> accumulate_small(ScaleRule rule, DecimalView operand,
                                                                        DecimalRef accumulator, bool subtract) {
    const int scale = accumulator.scale();
    if (!is_small(operand.bytes()) || !is_small(accumulator.bytes()) || operand.scale() != scale ||
        !is_valid_scale(scale) || (rule.value() >= 0 && rule.value() != scale) || rule.value() < ScaleRule::Smaller)
        return std::nullopt;
    const std::uint64_t added = small_magnitude(operand.bytes());
    const std::uint64_t held = small_magnitude(accumulator.bytes());
    const bool added_negative = operand.has_minus() != subtract;
    const bool held_negative = accumulator.has_minus();
    std::uint64_t magnitude = 0;
    bool negative = added_negative;
    if (added_negative == held_negative) {
        magnitude = added + held;
    } else if (added < held) {
        magnitude = held - added;
        negative = !added_negative;
    } else {
        magnitude = added - held;
    }
    return store_small(magnitude, first_byte(scale, negative && magnitude != 0), accumulator.bytes());
}

[[gnu::flatten]] ErrorCode accumulate(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator,
                                      bool subtract) {
    return pack(sum_of(accumulator, operand, subtract), larger_scale(operand, accumulator),
                result_scale(rule, operand, accumulator), mode, accumulator);
}

void fill(DecimalRef value, std::uint8_t head, std::uint8_t magnitude_byte) {
    std::ranges::fill(value.bytes(), magnitude_byte);
    value.bytes()[0] = head;
}

} // namespace

void DNSetZero(DecimalRef value) { fill(value, 0, 0); }
void DNSetMaximum(DecimalRef value) { fill(value, 0, 0xFF); }
void DNSetMinimum(DecimalRef value) { fill(value, DecimalView::sign_bit, 0xFF); }

int DNSetScale(DecimalRef value, int scale) {
    const int previous = value.scale();
    std::uint8_t& head = value.bytes()[0];
    if (is_valid_scale(scale))
        head = static_cast<std::uint8_t>((head & DecimalView::sign_bit) | scale);
    return previous;
}

int DNSign(DecimalView value) { return value.has_minus() ? -1 : value.is_zero() ? 0 : 1; }

int DNNegate(DecimalRef value) {
    if (value.is_zero())
        return 0;
    const int previous = DNSign(value);
    value.bytes()[0] ^= DecimalView::sign_bit;
    return previous;
}

[[gnu::flatten]] int DNCompare(DecimalView a, DecimalView b) {
    const WorkInteger difference = sum_of(a, b, true);
    return difference.is_negative() ? -1 : difference.magnitude().is_zero() ? 0 : 1;
}

ErrorCode DNResize(DecimalView value, DecimalRef out) {
    // The magnitude's bytes move as they stand, under the scale and the sign; what does not fit is cut off.
    const ByteView from = value.bytes();
    const ByteSpan to = out.bytes();
    const std::uint8_t first = first_byte(value.scale(), value.has_minus());
    if (is_small(from) && is_small(to))
        return store_small(small_magnitude(from), first, to);
    std::array<std::uint8_t, 16> image{};
    image[0] = first;
    std::copy(from.begin() + 1, from.end(), image.begin() + 1);
    std::copy_n(image.begin(), to.size(), to.begin());
    return std::all_of(image.begin() + static_cast<std::ptrdiff_t>(to.size()), image.end(),
                       [](std::uint8_t byte) { return byte == 0; })
               ? ok
               : ER_RANGE;
}

int DNPickScale(int operand_scale, int accumulator_scale, ScaleRule rule) {
    switch (rule.value()) {
        case ScaleRule::Operand: return operand_scale;
        case ScaleRule::Accumulator: return accumulator_scale;
        case ScaleRule::Larger: return std::max(operand_scale, accumulator_scale);
        case ScaleRule::Smaller: return std::min(operand_scale, accumulator_scale);
        default: return rule.value();
    }
}

ErrorCode DNAdd(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator) {
    if (const std::optional<ErrorCode> sum = accumulate_small(rule, operand, accumulator, false))
        return *sum;
    return accumulate(rule, mode, operand, accumulator, false);
}

ErrorCode DNSubtract(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator) {
    if (const std::optional<ErrorCode> difference = accumulate_small(rule, operand, accumulator, true))
        return *difference;
    return accumulate(rule, mode, operand, accumulator, true);
}

[[gnu::flatten]] ErrorCode DNMultiply(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator) {
    WorkInteger product = unpack(accumulator, accumulator.scale());
    product.multiply(unpack(operand, operand.scale()));
    return pack(product, operand.scale() + accumulator.scale(), result_scale(rule, operand, accumulator), mode,
                accumulator);
}

ErrorCode DNDivide(ScaleRule rule, Rounding mode, DecimalView divisor, DecimalRef accumulator) {
    const int scale = result_scale(rule, divisor, accumulator);
    if (!is_valid_scale(scale))
        return ER_PARAM;
    if (divisor.is_zero()) {
        TRY(DNFromLong(scale, 0, accumulator));
        return ER_PARAM;
    }
    const int work_scale = std::max(larger_scale(divisor, accumulator), scale);
    WorkInteger quotient = unpack(accumulator, 2 * work_scale);
    quotient.divide_by(unpack(divisor, work_scale), Rounding::Cut);
    return pack(quotient, work_scale, scale, mode, accumulator);
}

[[gnu::flatten]] ErrorCode DNRound(int scale, Rounding mode, DecimalRef value) {
    if (scale == own_scale)
        return ok;
    // At its own scale a value keeps its digits and its sign.
    if (scale == value.scale()) {
        value.bytes()[0] = first_byte(scale, value.has_minus());
        return ok;
    }
    return pack_with_sign(unpack(value, value.scale()), value.has_minus(), value.scale(), scale, mode, value);
}

ErrorCode DNRoundToMultiple(Rounding mode, DecimalRef value, DecimalView multiple) {
    if (multiple.is_zero())
        return ok;
    const int work_scale = larger_scale(value, multiple);
    WorkInteger work = unpack(value, work_scale);
    if (mode != Rounding::None) {
        const WorkInteger step = unpack(multiple, work_scale);
        work.divide_by(step, mode);
        work.multiply(step);
    }
    return pack_with_sign(work, value.has_minus(), work_scale, value.scale(), Rounding::Cut, value);
}

ErrorCode DNFromLong(int scale, std::int64_t integer, DecimalRef out) {
    const Native bits = integer;
    return pack(WorkInteger({integer < 0 ? -bits : bits}, integer < 0), 0, scale, Rounding::Cut, out);
}

ErrorCode DNFromInteger(int scale, ByteView integer, DecimalRef out) {
    return pack(WorkInteger::from_integer(integer), 0, scale, Rounding::Cut, out);
}

int DNFromIntegerInPlace(ByteSpan value) {
    const std::uint8_t sign = DNBigIntAbs(value) < 0 ? DecimalView::sign_bit : 0;
    DNBigIntShiftInByte(value, sign);
    return sign;
}

std::int64_t DNToInteger(DecimalView value) {
    std::int64_t integer = 0;
    DNToInteger(value, writable_bytes_of(integer));
    return integer;
}

int DNToInteger(DecimalView value, ByteSpan out) { return DNUnpack(0, value, out); }

int DNUnpack(int target_scale, DecimalView value, ByteSpan work) {
    const int scale = value.scale();
    unpack(value, target_scale < 0 ? scale : target_scale).to_integer(work);
    return scale;
}

ErrorCode DNPack(int scale, ByteView work, DecimalRef out) {
    return pack(WorkInteger::from_integer(work), scale, scale, Rounding::Cut, out);
}

ErrorCode DNRescaleInt(int target_scale, int current_scale, Rounding mode, ByteSpan work) {
    if (target_scale < 0 || current_scale < 0)
        return ER_PARAM;
    WorkInteger integer = WorkInteger::from_integer(work);
    integer.rescale(target_scale, current_scale, mode);
    return integer.to_integer(work) ? ok : ER_RANGE;
}

std::string DNToText(DecimalView value) {
    std::string text;
    // The digits from the last; a magnitude that fits a word is divided as a word.
    const auto write_digits = [&](auto rest) {
        for (int digits = 0; rest != 0 || digits <= value.scale(); ++digits) {
            if (digits > 0 && digits == value.scale())
                text += international().decimal_point;
            text += static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
    };
    if (const Native magnitude = magnitude_of(value); magnitude >> 64 == 0)
        write_digits(static_cast<std::uint64_t>(magnitude));
    else
        write_digits(magnitude);
    if (value.is_negative())
        text += '-';
    std::ranges::reverse(text);
    return text;
}

int DNToText(DecimalView value, std::span<char> area) { return copy_number_or_asterisks(DNToText(value), area); }

bool DNIsPlainText(std::string_view text) {
    if (text.starts_with('-'))
        text.remove_prefix(1);
    bool digit = false;
    bool point = false;
    for (const char character : text) {
        if (character >= '0' && character <= '9')
            digit = true;
        else if ((character == ',' || character == '.') && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

ErrorCode DNFromText(int scale, Rounding mode, std::string_view text, DecimalRef out) {
    const bool minus = take_minus(text);
    WorkInteger digits({}, false);
    int decimals = 0;
    bool after_point = false;
    for (const char character : text) {
        if (character == '.' || character == international().decimal_point) {
            after_point = true;
            decimals = 0;
            continue;
        }
        digits.multiply(WorkInteger({10}, false));
        digits.add(WorkInteger({static_cast<Native>(unchecked_digit(character))}, false));
        decimals += after_point;
    }
    if (scale == own_scale)
        scale = std::min(decimals, max_decimal_scale);
    return pack_with_sign(digits, minus, decimals, scale, mode, out);
}

std::ostream& operator<<(std::ostream& out, DecimalView value) { return out << DNToText(value); }

std::ostream& operator<<(std::ostream& out, const AmountPair& pair) {
    return out << pair.first << " / " << pair.second;
}
