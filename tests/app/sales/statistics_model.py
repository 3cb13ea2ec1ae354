#!/usr/bin/env python3
"""Groups statistics rows with decimal arithmetic, as a check of the program's own figures. Each line of the input is
"KEY<TAB>QUANTITY<TAB>UNIT_VALUE<TAB>SUMS" (SUMS 1 when the grouping adds its quantities); a row's value is its
quantity times its unit value, rounded half up to the cent. Prints a line for each group in key order (key, quantity,
value, share of the total cut to two decimals), then the total's quantity and value, as the print shows them."""
import sys
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal

CENT = Decimal("0.01")


def italian(number):
    text = f"{abs(number):,.2f}".replace(",", "_").replace(".", ",").replace("_", ".")
    return ("-" if number < 0 else "") + text


groups = {}
total_quantity = total_value = Decimal(0)
sums = False
for line in sys.stdin:
    if not line.strip("\n"):
        continue
    key, quantity, unit, sums_flag = line.rstrip("\n").split("\t")
    sums = sums_flag == "1"
    quantity = Decimal(quantity)
    value = (quantity * Decimal(unit)).quantize(CENT, rounding=ROUND_HALF_UP)
    group = groups.setdefault(key, [Decimal(0), Decimal(0)])
    group[0] += quantity
    group[1] += value
    total_quantity += quantity
    total_value += value

for key in sorted(groups):
    quantity, value = groups[key]
    share = Decimal(0) if total_value == 0 else (value * 100 / total_value).quantize(CENT, rounding=ROUND_DOWN)
    print("\t".join([key, italian(quantity) if sums else "", italian(value), italian(share)]))
print("\t".join([italian(total_quantity) if sums else "", italian(total_value)]))
