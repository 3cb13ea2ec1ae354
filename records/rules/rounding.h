// Decimal operations as expressions, for the business rules: each names its decimals and gives the result.
//
// None fails. An Amount holds over 700,000 million at five decimals, which no figure of a firm reaches; a zero divisor
// gives zero; and a result is never a negative zero.
#pragma once

#include "framework/runtime/decimal.h"

/// Half up.
Amount rounded_sum(int decimals, Amount a, DecimalView b);
Amount rounded_difference(int decimals, Amount a, DecimalView b);
Amount rounded_product(int decimals, Amount a, DecimalView b);
Amount rounded_quotient(int decimals, Amount dividend, DecimalView divisor);
Amount rounded(int decimals, Amount value);

/// Toward zero.
Amount cut_product(int decimals, Amount a, DecimalView b);
Amount cut_quotient(int decimals, Amount dividend, DecimalView divisor);

/// Away from zero for any remainder.
Amount raised_quotient(int decimals, const Amount& dividend, DecimalView divisor);

/// A zero step changes nothing.
void round_to_step_if_set(Rounding mode, Amount& value, const Amount& step);

/// What does not fit loses decimals first, and then stops at the largest value.
Quantity to_quantity(const Amount& value);
Percent to_percent(const Amount& value);
