/*
 * Turns the runtime's in-place decimal operations into expressions. The single-step ones share an
 * adapter that works on a copy of the first operand and clears a negative zero from the result,
 * while the half-up and raised quotients first divide with spare decimals and round afterwards.
 * Narrowing to smaller types gives up decimals before it gives up size.
 */
#include "records/rules/rounding.h"

namespace {

using Operation = ErrorCode(ScaleRule, Rounding, DecimalView, DecimalRef);

template <std::size_t N>
Decimal<N> without_negative_zero(const Decimal<N>& value) {
    // Rebuilding from zero units at the same scale drops the minus but keeps the number of
    // decimals.
    return value.view().has_minus() && value.is_zero() ? Decimal<N>::from_units(0, value.scale()) : value;
}

Amount result_of(Operation& operation, int decimals, Rounding mode, Amount accumulator, DecimalView operand) {
    (void)operation(decimals, mode, operand, accumulator);
    return without_negative_zero(accumulator);
}

template <class Narrow>
Narrow narrowed(const Amount& value) {
    Narrow result;
    if (DNResize(value, result).succeeded())
        return result;
    // Each try rounds the original value, not the previous try, so half up is not applied twice:
    // 1.445 at one decimal gives 1.4, where passing through 1.45 would give 1.5.
    for (int decimals = value.scale() - 1; decimals >= 0; --decimals)
        if (DNResize(rounded(decimals, value), result).succeeded())
            return result;
    // The maximum is set as a positive value, so the sign has to be put back.
    DNSetMaximum(result);
    return value.is_negative() ? -result : result;
}

} // namespace

Amount rounded_sum(int decimals, Amount a, DecimalView b) { return result_of(DNAdd, decimals, Rounding::HalfUp, a, b); }

Amount rounded_difference(int decimals, Amount a, DecimalView b) {
    return result_of(DNSubtract, decimals, Rounding::HalfUp, a, b);
}

Amount rounded_product(int decimals, Amount a, DecimalView b) {
    return result_of(DNMultiply, decimals, Rounding::HalfUp, a, b);
}

Amount rounded_quotient(int decimals, Amount dividend, DecimalView divisor) {
    // One decimal more than asked keeps the digit that decides half up: 2 / 3 at two decimals is
    // cut to 0.666, then becomes 0.67.
    return rounded(decimals, cut_quotient(decimals + 1, dividend, divisor));
}

Amount rounded(int decimals, Amount value) {
    (void)DNRound(decimals, Rounding::HalfUp, value);
    return without_negative_zero(value);
}

Amount cut_product(int decimals, Amount a, DecimalView b) {
    return result_of(DNMultiply, decimals, Rounding::Cut, a, b);
}

Amount cut_quotient(int decimals, Amount dividend, DecimalView divisor) {
    return result_of(DNDivide, decimals, Rounding::Cut, dividend, divisor);
}

// With two decimals, 10 / 3 gives 3.34, and 10 / 4 stays 2.50 because no remainder shows.
Amount raised_quotient(int decimals, const Amount& dividend, DecimalView divisor) {
    // The division itself cuts, so the remainder must show in the decimals that are then dropped.
    Decimal<16> quotient = dividend;
    (void)DNDivide(max_decimal_scale, Rounding::Cut, divisor, quotient);
    (void)DNRound(decimals, Rounding::Up, quotient);
    Amount result;
    (void)DNResize(quotient, result);
    return without_negative_zero(result);
}

void round_to_step_if_set(Rounding mode, Amount& value, const Amount& step) {
    (void)DNRoundToMultiple(mode, value, step);
    // A small negative value can round to zero at the step and keep its minus.
    value = without_negative_zero(value);
}

Quantity to_quantity(const Amount& value) { return narrowed<Quantity>(value); }

Percent to_percent(const Amount& value) { return narrowed<Percent>(value); }
