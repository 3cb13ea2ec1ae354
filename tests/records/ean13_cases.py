"""Prints random 12-digit article codes, each with the check digit that python-stdnum computes for it."""
import random

from stdnum import ean

random.seed(13)
for _ in range(2000):
    code = "".join(random.choice("0123456789") for _ in range(12))
    print(code, ean.calc_check_digit(code))
