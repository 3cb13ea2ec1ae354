// Fixed-point numbers: every amount, price, quantity, percentage and rate.
//
//     Amount vat = 10.05_dec;
//     TRY(DNMultiply(2, Rounding::HalfUp, 0.22_dec, vat));    // 2,21
//     TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, vat, total));
//
// The arguments of one call may differ in size, and may be the same object. A result that does not fit leaves its low
// bytes and answers ER_RANGE; a scale outside 0 to 15 changes nothing and answers ER_PARAM.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/runtime/error.h"

#include <array>
#include <cassert>
#include <compare>
#include <iosfwd>
#include <string>

/// What happens to dropped decimals. All modes act on the magnitude and keep the sign.
enum class Rounding {
    Cut = 0,
    HalfUp = 1,
    Up = 2,  ///< away from zero when any dropped digit is not zero
    None = 3 ///< as Cut, but DNRoundToMultiple does not round at all
};

inline constexpr int max_decimal_scale = 15;
/// In place of a scale: the one that the value or the text already has.
inline constexpr int own_scale = -1;

/// The scale of a result: a number of decimals, or one of the names below.
class ScaleRule {
public:
    enum Relative { Operand = -1, Accumulator = -2, Larger = -3, Smaller = -4 };

    constexpr ScaleRule(int rule) : rule_(rule) {}
    constexpr int value() const { return rule_; }

private:
    int rule_;
};

/// Reads a Decimal of any size. Byte 0 holds the sign and the scale, the others the magnitude, low byte first.
class DecimalView {
public:
    static constexpr std::uint8_t sign_bit = 0x80;
    static constexpr std::uint8_t scale_bits = 0x0F;

    static constexpr bool is_valid_size(std::size_t size) { return size >= 2 && size <= 16; }

    constexpr explicit DecimalView(ByteView bytes) : bytes_(bytes) { assert(is_valid_size(bytes.size())); }

    constexpr ByteView bytes() const { return bytes_; }
    constexpr int scale() const { return bytes_[0] & scale_bits; }
    /// Also true of the negative zero that the text "-0" gives.
    constexpr bool has_minus() const { return bytes_[0] & sign_bit; }
    constexpr bool is_negative() const { return has_minus() && !is_zero(); }
    constexpr bool is_positive() const { return !has_minus() && !is_zero(); }
    constexpr bool is_zero() const {
        for (const std::uint8_t byte : bytes_.subspan(1))
            if (byte != 0)
                return false;
        return true;
    }

private:
    ByteView bytes_;
};

/// Reads and writes a Decimal of any size.
class DecimalRef : public DecimalView {
public:
    constexpr explicit DecimalRef(ByteSpan bytes) : DecimalView(bytes) {}

    constexpr ByteSpan bytes() const {
        return {const_cast<std::uint8_t*>(DecimalView::bytes().data()), DecimalView::bytes().size()};
    }
};

/// What `19.99_dec` is: an operand, or the value of any Decimal that holds it. Its scale is as written.
struct DecimalConstant {
    constexpr operator DecimalView() const { return DecimalView(bytes); }

    constexpr DecimalConstant operator-() const {
        DecimalConstant negated = *this;
        if (!DecimalView(bytes).is_zero())
            negated.bytes[0] ^= DecimalView::sign_bit;
        return negated;
    }

    std::array<std::uint8_t, 16> bytes{};
};

consteval DecimalConstant operator""_dec(const char* digits) {
    DecimalConstant constant;
    bool after_point = false;
    for (const char character : std::string_view(digits)) {
        if (character == '\'')
            continue;
        if (character == '.') {
            after_point = true;
            continue;
        }
        int carry = character - '0';
        if (carry < 0 || carry > 9 || (after_point && ++constant.bytes[0] > max_decimal_scale))
            throw "a decimal constant is plain digits, with at most 15 decimals";
        for (std::uint8_t& byte : ByteSpan(constant.bytes).subspan(1)) {
            carry += byte * 10;
            byte = static_cast<std::uint8_t>(carry);
            carry >>= 8;
        }
        if (carry != 0)
            throw "the constant is too large";
    }
    return constant;
}

/// N bytes at any address; zero at first. It widens by itself and narrows through DNResize.
template <std::size_t N>
class Decimal {
    static_assert(N == 4 || N == 6 || N == 8 || N == 16);

public:
    constexpr Decimal() = default;

    consteval Decimal(const DecimalConstant& constant) {
        for (std::size_t i = 0; i < constant.bytes.size(); ++i) {
            if (i < N)
                bytes_[i] = constant.bytes[i];
            else if (constant.bytes[i] != 0)
                throw "the constant is too large for this size";
        }
    }

    template <std::size_t Narrower>
    requires(Narrower < N) constexpr Decimal(const Decimal<Narrower>& other) {
        for (std::size_t i = 0; i < Narrower; ++i)
            bytes_[i] = other.view().bytes()[i];
    }

    /// units / 10^scale: (1999, 2) is 19,99. For values known to fit; DNFromLong and DNPack take the others.
    static constexpr Decimal from_units(std::int64_t units, int scale) {
        Decimal result;
        result.bytes_[0] = static_cast<std::uint8_t>(scale | (units < 0 ? DecimalView::sign_bit : 0));
        auto magnitude = units < 0 ? -static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
        for (std::size_t i = 1; i < N; ++i, magnitude >>= 8)
            result.bytes_[i] = static_cast<std::uint8_t>(magnitude);
        assert(magnitude == 0 && scale >= 0 && scale <= max_decimal_scale);
        return result;
    }

    constexpr DecimalView view() const { return DecimalView(bytes_); }
    constexpr operator DecimalView() const { return view(); }
    template <std::same_as<DecimalRef> Ref>
    constexpr operator Ref() & {
        return DecimalRef(bytes_);
    }

    constexpr int scale() const { return view().scale(); }
    constexpr bool is_zero() const { return view().is_zero(); }
    constexpr bool is_negative() const { return view().is_negative(); }
    constexpr bool is_positive() const { return view().is_positive(); }

    constexpr Decimal operator-() const {
        Decimal negated = *this;
        if (!is_zero())
            negated.bytes_[0] ^= DecimalView::sign_bit;
        return negated;
    }

    constexpr Decimal abs() const { return is_negative() ? -*this : *this; }

private:
    std::array<std::uint8_t, N> bytes_{};
};

using Percent = Decimal<4>;
using Quantity = Decimal<6>;
using Amount = Decimal<8>;

/// The sign of a - b, exact whatever the sizes and scales.
int DNCompare(DecimalView a, DecimalView b);

/// By value: 1,5 equals 1,50.
inline bool operator==(DecimalView a, DecimalView b) { return DNCompare(a, b) == 0; }
inline std::weak_ordering operator<=>(DecimalView a, DecimalView b) { return DNCompare(a, b) <=> 0; }

/// One value in the company's first and second currency.
struct AmountPair {
    Amount first;
    Amount second;

    friend bool operator==(const AmountPair&, const AmountPair&) = default;
};

static_assert(sizeof(Percent) == 4 && sizeof(Quantity) == 6 && sizeof(Amount) == 8 && sizeof(AmountPair) == 16);
static_assert(alignof(AmountPair) == 1 && PlainBytes<AmountPair> && std::is_trivially_copyable_v<AmountPair>);

/// These three give scale 0.
void DNSetZero(DecimalRef value);
void DNSetMaximum(DecimalRef value);
void DNSetMinimum(DecimalRef value);

inline int DNGetScale(DecimalView value) { return value.scale(); }
/// Moves the point and keeps the digits. Returns the previous scale.
int DNSetScale(DecimalRef value, int scale);
/// -1, 0 or 1; -1 for a negative zero too.
int DNSign(DecimalView value);
/// Returns the previous sign; a zero stays as it is and gives 0.
int DNNegate(DecimalRef value);
ErrorCode DNResize(DecimalView value, DecimalRef out);

ErrorCode DNAdd(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator);
ErrorCode DNSubtract(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator);
ErrorCode DNMultiply(ScaleRule rule, Rounding mode, DecimalView operand, DecimalRef accumulator);
/// The quotient is first cut at the largest of the three scales, so the mode acts only on a result with fewer decimals
/// than an operand: 2,00 / 3,00 is 0,66 in every mode. For half up, divide one place wider and call DNRound.
/// A zero divisor leaves zero and answers ER_PARAM.
ErrorCode DNDivide(ScaleRule rule, Rounding mode, DecimalView divisor, DecimalRef accumulator);
/// The sign stays even when the digits become zero.
ErrorCode DNRound(int scale, Rounding mode, DecimalRef value);
/// The value keeps its scale and its sign, even when its digits become zero. A zero multiple changes nothing.
ErrorCode DNRoundToMultiple(Rounding mode, DecimalRef value, DecimalView multiple);
int DNPickScale(int operand_scale, int accumulator_scale, ScaleRule rule);

/// The integer is the value: (2, 100) is 100,00.
ErrorCode DNFromLong(int scale, std::int64_t integer, DecimalRef out);
/// The integer part, cut toward zero; its low 64 bits when it has more.
std::int64_t DNToInteger(DecimalView value);

/// "-1234,50": all the decimals, the current decimal point, no grouping.
std::string DNToText(DecimalView value);
/// With a terminator; asterisks when it does not fit. Returns the full length, or -1 for an empty area.
int DNToText(DecimalView value, std::span<char> area);
/// Does not validate: after a leading minus, whatever is not a point counts as the digit of its low four bits.
ErrorCode DNFromText(int scale, Rounding mode, std::string_view text, DecimalRef out);
/// What DNFromText reads as it means: an optional minus, then digits with at most one point or comma among them.
bool DNIsPlainText(std::string_view text);

// Between Decimals and the multi-byte integers of big_integer.h.

ErrorCode DNFromInteger(int scale, ByteView integer, DecimalRef out);
/// The bytes hold an integer before and a Decimal after. Returns the sign bit.
int DNFromIntegerInPlace(ByteSpan value);
/// Always cuts. This and DNUnpack return the value's scale.
int DNToInteger(DecimalView value, ByteSpan out);
/// work = value × 10^target_scale, cut.
int DNUnpack(int target_scale, DecimalView value, ByteSpan work);
/// out = work / 10^scale.
ErrorCode DNPack(int scale, ByteView work, DecimalRef out);
ErrorCode DNRescaleInt(int target_scale, int current_scale, Rounding mode, ByteSpan work);

std::ostream& operator<<(std::ostream& out, DecimalView value);
std::ostream& operator<<(std::ostream& out, const AmountPair& pair);
