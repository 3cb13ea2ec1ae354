"""The LIFO and FIFO values of one article's stock after its rows, kept as real stacks with exact decimals.

Reads lines "L quantity unit_value" (a load) and "U quantity" (an unload) from the file named by its argument and
prints "stock lifo fifo" with two decimals: LIFO values the increases of the stock that no decrease has taken,
newest taken first; FIFO values the stock at the newest loads that add up to it.
"""
import sys
from decimal import Decimal, ROUND_HALF_UP

CENT = Decimal("0.01")


def money(value):
    return value.quantize(CENT, rounding=ROUND_HALF_UP)


def main(path):
    lifo = []  # [quantity, unit value], oldest first
    loads = []  # every load, oldest first
    stock = Decimal(0)
    for line in open(path):
        parts = line.split()
        if not parts:
            continue
        quantity = Decimal(parts[1].replace(",", "."))
        if parts[0] == "L":
            unit = Decimal(parts[2].replace(",", "."))
            loads.append((quantity, unit))
            lifo.append([quantity, unit])
            stock += quantity
        else:
            stock -= quantity
            taken = quantity
            while taken > 0 and lifo:
                top = lifo[-1]
                part = min(top[0], taken)
                top[0] -= part
                taken -= part
                if top[0] == 0:
                    lifo.pop()
    lifo_value = sum((money(q * u) for q, u in lifo), Decimal(0))
    fifo_value = Decimal(0)
    remaining = stock
    for quantity, unit in reversed(loads):
        if remaining <= 0:
            break
        part = min(quantity, remaining)
        fifo_value += money(part * unit)
        remaining -= part
    print(f"{stock:.2f} {lifo_value:.2f} {fifo_value:.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
