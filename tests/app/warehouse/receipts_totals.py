#!/usr/bin/env python3
"""Totals receipts as their list and the daily takings do, with decimal arithmetic, as a check of the program's own
figures. The input holds "receipt DAY" lines, each followed by its rows as "TYPE QUANTITY AMOUNT". Prints a line
"QUANTITY AMOUNT" for each receipt, then "DAY RECEIPTS AMOUNT" for each change of day, in the input's order."""
import sys
from decimal import Decimal

# How a row of each type counts: the sign of its quantity and of its amount.
COUNTING = {1: (1, 1), 2: (0, -1), 3: (-1, -1), 4: (0, -1), 5: (0, 1), 6: (0, -1), 7: (0, -1), 8: (0, 1), 9: (0, -1)}
VOID = 10


def italian(number):
    text = f"{abs(number):,.2f}".replace(",", "_").replace(".", ",").replace("_", ".")
    return ("-" if number < 0 else "") + text


receipts = []
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "receipt":
        receipts.append((words[1], []))
    else:
        receipts[-1][1].append((int(words[0]), Decimal(words[1]), Decimal(words[2])))

footers = []
for _day, rows in receipts:
    quantity = amount = Decimal(0)
    previous = None
    for kind, row_quantity, row_amount in rows:
        if kind == VOID:
            # A void undoes what the row before it in the same receipt counted.
            if previous is not None:
                sign_quantity, sign_amount = COUNTING.get(previous[0], (0, 0))
                quantity -= sign_quantity * previous[1]
                amount -= sign_amount * previous[2]
        else:
            sign_quantity, sign_amount = COUNTING.get(kind, (0, 0))
            quantity += sign_quantity * row_quantity
            amount += sign_amount * row_amount
        previous = (kind, row_quantity, row_amount)
    footers.append((quantity, amount))
    print(italian(quantity), italian(amount))

days = []
for (day, _rows), (_quantity, amount) in zip(receipts, footers):
    if days and days[-1][0] == day:
        days[-1][1] += 1
        days[-1][2] += amount
    else:
        days.append([day, 1, amount])
for day, count, amount in days:
    print(day, count, italian(amount))
