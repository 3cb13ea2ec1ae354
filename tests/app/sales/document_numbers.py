"""The IBAN and the VAT numbers that a printed document shows, checked with python-stdnum.

Reads the document's text on standard input. Writes "IBAN" and each IBAN that follows that word, then "P.IVA" and
each Italian VAT number that follows that word, in the order they appear, one to a line. Ends with 1, after the
reason on standard error, when any of them is not valid or there is none of either.
"""

import re
import sys

from stdnum import iban
from stdnum.it import iva


def main():
    text = sys.stdin.read()
    ibans = re.findall(r"\bIBAN (\S+)", text)
    vat_numbers = re.findall(r"\bP\.IVA (\S+)", text)
    failed = not ibans or not vat_numbers
    for number in ibans:
        print("IBAN", number)
        if not iban.is_valid(number):
            print("not a valid IBAN:", number, file=sys.stderr)
            failed = True
    for number in vat_numbers:
        print("P.IVA", number)
        if not iva.is_valid(number):
            print("not a valid VAT number:", number, file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
