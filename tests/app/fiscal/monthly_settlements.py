#!/usr/bin/env python3
"""Settles a year of monthly VAT periods from the entries read from the input, with decimal arithmetic, as a check
of the program's own figures. The first line holds the minimum payment; each line after it is
"MONTH sales|purchases TAXABLE VAT". Prints, for each month, "MONTH TO_PAY CARRIED", where CARRIED is the balance
the next month starts from: a credit, or a debt too small to pay as a negative amount."""
import sys
from decimal import Decimal

lines = [line.split() for line in sys.stdin if line.strip()]
minimum = Decimal(lines[0][0])
payable = {month: Decimal(0) for month in range(1, 13)}
deducted = {month: Decimal(0) for month in range(1, 13)}
for month, side, _taxable, vat in lines[1:]:
    (payable if side == "sales" else deducted)[int(month)] += Decimal(vat)

carried = Decimal(0)
for month in range(1, 13):
    previous_debit = -carried if carried <= 0 else Decimal(0)
    previous_credit = carried if carried > 0 else Decimal(0)
    difference = payable[month] - deducted[month]
    debit = difference if difference > 0 else Decimal(0)
    credit = -difference if difference <= 0 else Decimal(0)
    balance = debit + previous_debit - credit - previous_credit
    due = balance if balance > 0 else Decimal(0)
    to_pay = due if due >= minimum else Decimal(0)
    carried = Decimal(0) - balance if balance < 0 or to_pay == 0 else Decimal(0)
    print(month, f"{to_pay:.2f}", f"{carried:.2f}")
