#!/usr/bin/env python3
"""Checks the IBANs read from the input, one a line, with python-stdnum: the check digits and the shape of the
country's account number. Prints those that are not valid and ends with 1 when there is any."""
import sys

from stdnum import iban

bad = [line.strip() for line in sys.stdin if line.strip() and not iban.is_valid(line.strip(), check_country=True)]
for number in bad:
    print(number)
sys.exit(1 if bad else 0)
