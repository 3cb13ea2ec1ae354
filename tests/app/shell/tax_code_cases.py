"""Prints random Italian VAT numbers and fiscal codes, each with the check character that python-stdnum computes."""
import random
import string

from stdnum import luhn
from stdnum.it import codicefiscale

random.seed(4128)
for _ in range(1000):
    number = "".join(random.choice(string.digits) for _ in range(10))
    print("iva", number, luhn.calc_check_digit(number))
for _ in range(1000):
    code = "".join(random.choice(string.ascii_uppercase + string.digits) for _ in range(15))
    print("cf", code, codicefiscale.calc_check_digit(code))
