"""Prints 500 customers, then the codes that the conditions A\\M on the name and <100~!50 on the price list select.

A text range compares the first characters of the field, as many as each bound has, without regard to case; a number
compares by value."""
import random

random.seed(6140)
FIRST = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-èà"
OTHERS = "abcdefghijklmnopqrstuvwxyz "
customers = []
for number in range(1, 501):
    code = "C%05d" % number
    if number % 97 == 0:
        name = ""
    else:
        name = random.choice(FIRST) + "".join(random.choice(OTHERS) for _ in range(random.randint(0, 20)))
        name = name.rstrip()
    price_list = random.choice([50, 99, 100, 0, -3, random.randint(-20, 200)])
    customers.append((code, name, price_list))
    print("customer", code, price_list, name)


def first_upper(text, length):
    return text[:length].upper()


for code, name, price_list in customers:
    if first_upper(name, 1) >= "A" and first_upper(name, 1) <= "M":
        print("range", code)
    if price_list < 100 and price_list != 50:
        print("below", code)
