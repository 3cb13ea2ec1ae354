#!/usr/bin/env python3
"""Sums stock movement rows as the periodic statistics do, with decimal arithmetic, as a check of the program's own
figures. Each line of the input is "load|unload QUANTITY UNIT_VALUE SALE_PRICE PURCHASE_PRICE"; a load counts
negative. Prints the grand total as the print shows it: quantity, average price, value, value at sale price, discount
%, value at purchase price and markup %."""
import sys
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal

CENT = Decimal("0.01")
TEN_THOUSANDTH = Decimal("0.0001")


def italian(number, places):
    text = f"{abs(number):,.{places}f}".replace(",", "_").replace(".", ",").replace("_", ".")
    return ("-" if number < 0 else "") + text


def percent_over(numerator, denominator):
    if denominator == 0:
        return Decimal(0)
    return ((numerator - denominator) * 100 / denominator).quantize(TEN_THOUSANDTH, rounding=ROUND_DOWN)


quantity = value = sale = purchase = Decimal(0)
for line in sys.stdin:
    if not line.strip():
        continue
    side, row_quantity, unit, sale_price, purchase_price = line.split()
    sign = -1 if side == "load" else 1
    row_quantity = Decimal(row_quantity)

    def times(price):
        return sign * (row_quantity * Decimal(price)).quantize(CENT, rounding=ROUND_HALF_UP)

    quantity += sign * row_quantity
    value += times(unit)
    sale += times(sale_price)
    purchase += times(purchase_price)

average = (value / quantity).quantize(CENT, rounding=ROUND_HALF_UP) if quantity else Decimal(0)
if sale == 0:
    discount = Decimal(0) if value == 0 else Decimal(100)
else:
    discount = -percent_over(value, sale)
markup = percent_over(value, purchase)
print(" ".join([italian(quantity, 2), italian(average, 2), italian(value, 2), italian(sale, 2),
                italian(discount, 4), italian(purchase, 2), italian(markup, 4)]))
