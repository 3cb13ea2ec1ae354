// The 192-bit integer on which Decimal arithmetic runs. Only decimal.cpp includes it; it is inline for speed.
#pragma once

#include "framework/runtime/big_integer.h"
#include "framework/runtime/bits.h"
#include "framework/runtime/decimal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace decimal_internals {

using Native = unsigned __int128;

inline constexpr int max_power_of_ten = 38;

inline constexpr auto powers_of_ten = [] {
    std::array<Native, max_power_of_ten + 1> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

/// An unsigned integer of 192 bits. Nearly every value met in practice lies in `low` alone.
struct Magnitude {
    using Bytes = BigInt<24>;

    static Magnitude from_bytes(ByteView bytes) {
        Bytes wide;
        BOWidenUnsigned(bytes, wide);
        Magnitude result;
        std::memcpy(&result.low, wide.data(), sizeof low);
        std::memcpy(&result.high, wide.data() + sizeof low, sizeof high);
        return result;
    }

    Bytes bytes() const {
        Bytes result;
        std::memcpy(result.data(), &low, sizeof low);
        std::memcpy(result.data() + sizeof low, &high, sizeof high);
        return result;
    }

    bool is_zero() const { return low == 0 && high == 0; }
    bool fits_64_bits() const { return low >> 64 == 0 && high == 0; }

    friend bool operator<(const Magnitude& a, const Magnitude& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
    friend Magnitude operator+(const Magnitude& a, const Magnitude& b) {
        return {a.low + b.low, a.high + b.high + (a.low + b.low < a.low)};
    }
    friend Magnitude operator-(const Magnitude& a, const Magnitude& b) {
        return {a.low - b.low, a.high - b.high - (a.low < b.low)};
    }

    Native low = 0;
    std::uint64_t high = 0;
};

/// The value becomes the quotient; returns the remainder. The divisor is not zero.
inline Magnitude divide(Magnitude& value, const Magnitude& divisor) {
    if (value.high == 0 && divisor.high == 0) {
        const Native dividend = value.low;
        value.low /= divisor.low;
        return {dividend - value.low * divisor.low};
    }
    Magnitude::Bytes quotient = value.bytes();
    Magnitude::Bytes remainder;
    DNBigIntDivide(divisor.bytes(), quotient, remainder);
    value = Magnitude::from_bytes(quotient);
    return Magnitude::from_bytes(remainder);
}

/// Whether a quotient that left this remainder is raised by one.
inline bool rounds_up(const Magnitude& remainder, const Magnitude& divisor, Rounding mode) {
    if (mode == Rounding::HalfUp)
        return !(remainder < divisor - remainder);
    return mode == Rounding::Up && !remainder.is_zero();
}

/// Wraps as a two's-complement integer of 24 bytes would, and remembers that it has.
class WorkInteger {
public:
    WorkInteger(Magnitude magnitude, bool negative) : magnitude_(magnitude), negative_(negative) {}

    static WorkInteger from_integer(ByteView integer) {
        Magnitude::Bytes bytes;
        BOWidenSigned(integer, bytes);
        const bool negative = DNBigIntAbs(bytes) < 0;
        WorkInteger result(Magnitude::from_bytes(bytes), negative);
        result.overflowed_ = DNBigIntSignificantBytes(integer) > std::ssize(bytes);
        return result;
    }

    /// False when the value did not fit.
    bool to_integer(ByteSpan integer) const {
        Magnitude::Bytes bytes = magnitude_.bytes();
        if (negative_)
            DNBigIntNegate(bytes);
        BOWidenSigned(bytes, integer);
        return !overflowed_ && DNBigIntSignificantBytes(bytes) <= std::ssize(integer);
    }

    const Magnitude& magnitude() const { return magnitude_; }
    bool is_negative() const { return negative_ && !magnitude_.is_zero(); }
    bool overflowed() const { return overflowed_; }

    void negate() { negative_ = !negative_; }

    void add(const WorkInteger& other) {
        if (negative_ == other.negative_) {
            magnitude_ = magnitude_ + other.magnitude_;
            wrap();
        } else if (magnitude_ < other.magnitude_) {
            magnitude_ = other.magnitude_ - magnitude_;
            negate();
        } else {
            magnitude_ = magnitude_ - other.magnitude_;
        }
    }

    void multiply(const WorkInteger& other) {
        negative_ ^= other.negative_;
        if (magnitude_.fits_64_bits() && other.magnitude_.fits_64_bits()) {
            magnitude_.low *= other.magnitude_.low;
            return;
        }
        Magnitude::Bytes product = magnitude_.bytes();
        Magnitude::Bytes excess;
        DNBigIntMultiply(other.magnitude_.bytes(), product, excess);
        magnitude_ = Magnitude::from_bytes(product);
        overflowed_ |= DNBigIntSign(excess) != 0;
        wrap();
    }

    /// The divisor is not zero.
    void divide_by(const WorkInteger& divisor, Rounding mode) {
        negative_ ^= divisor.negative_;
        if (rounds_up(divide(magnitude_, divisor.magnitude_), divisor.magnitude_, mode))
            magnitude_ = magnitude_ + Magnitude{1};
    }

    void rescale(int target_scale, int current_scale, Rounding mode) {
        while (current_scale != target_scale) {
            const int step = std::clamp(target_scale - current_scale, -max_power_of_ten, max_power_of_ten);
            const WorkInteger power({powers_of_ten[std::abs(step)]}, false);
            current_scale += step;
            // Half up looks only at the first dropped digit, which goes with the last step.
            const bool rounds_now = current_scale == target_scale || mode == Rounding::Up;
            if (step > 0)
                multiply(power);
            else
                divide_by(power, rounds_now ? mode : Rounding::Cut);
        }
    }

private:
    /// A magnitude that has reached the sign bit reads as a value of the other sign.
    void wrap() {
        if (magnitude_.high >> 63 == 0)
            return;
        magnitude_ = Magnitude() - magnitude_;
        negate();
        overflowed_ = true;
    }

    Magnitude magnitude_;
    bool negative_;
    bool overflowed_ = false;
};

} // namespace decimal_internals
