#!/usr/bin/env python3
"""The CIN letter of Italian bank coordinates, computed apart from the program, for the table of
customers_iban.scenario: prints random ABI, CAB and account numbers with their CIN, one set a line.
Run it with a seed to get the same table again: python3 customers_cin.py 15"""
import random
import string
import sys

# The weight of a character at an odd place (counted from 1); a digit weighs as the letter in its place in the
# alphabet (0 as A, 1 as B, ...). At an even place a character weighs its place (A and 0 are 0, B and 1 are 1, ...).
ODD = [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23]


def place(c):
    return int(c) if c.isdigit() else string.ascii_uppercase.index(c)


def cin(abi, cab, account):
    text = abi + cab + account
    total = sum(ODD[place(c)] if i % 2 == 0 else place(c) for i, c in enumerate(text))
    return string.ascii_uppercase[total % 26]


assert cin("05428", "11101", "000000123456") == "X"
assert cin("03069", "09606", "000000012345") == "P"

if __name__ == "__main__":
    rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 15)
    for _ in range(6):
        abi = "".join(rng.choice(string.digits) for _ in range(5))
        cab = "".join(rng.choice(string.digits) for _ in range(5))
        account = "".join(rng.choice(string.digits + string.ascii_uppercase) for _ in range(12))
        print(abi, cab, account, cin(abi, cab, account))
