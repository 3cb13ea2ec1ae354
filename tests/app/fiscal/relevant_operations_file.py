#!/usr/bin/env python3
"""Reads a telematic file of relevant operations on its own, from the record layout: every record 1900 bytes ending
in "A" CR LF, A first, then B, the C and D records, one E and Z last, whose counts must be those of the records
present. Prints the letters of the records, then for each C, D and E record its module and its slots as
"LETTER MODULE CODE VALUE", the value without its padding, and the frontispiece's fields asked on the command
line as "B POSITION WIDTH" lines. Exits with a message on the first fault."""

import sys

LENGTH = 1900
HEAD = 89
SLOT = 24
SLOTS = 75


def fail(message):
    sys.exit(message)


def main():
    data = sys.stdin.buffer.read()
    if len(data) % LENGTH:
        fail(f"size {len(data)} is not a whole number of records")
    records = [data[i:i + LENGTH] for i in range(0, len(data), LENGTH)]
    for n, record in enumerate(records):
        if record[-3:] != b"A\r\n":
            fail(f"record {n + 1} does not end in A CR LF")
        if b"\r" in record[:-2] or b"\n" in record[:-1]:
            fail(f"record {n + 1} holds a line end inside")
    letters = "".join(chr(r[0]) for r in records)
    if not letters.startswith("AB") or not letters.endswith("EZ"):
        fail(f"records in the order {letters}")
    if letters.strip("ABCDEZ"):
        fail(f"unknown record in {letters}")
    if letters.count("E") != 1 or letters.count("A") != 1 or letters.count("B") != 1:
        fail(f"records {letters}")
    z = records[-1]
    counts = [int(z[p:p + 9]) for p in (15, 24, 33, 42)]
    if counts != [letters.count(k) for k in "BCDE"]:
        fail(f"trailer counts {counts} for records {letters}")
    print(letters)
    for record in records:
        kind = chr(record[0])
        if kind not in "CDE":
            continue
        if record[HEAD + SLOTS * SLOT:-3] != b" " * 8:
            fail(f"record {kind} has no blank tail")
        module = int(record[17:25])
        for s in range(SLOTS):
            slot = record[HEAD + s * SLOT:HEAD + (s + 1) * SLOT]
            if slot == b" " * SLOT:
                continue
            code = slot[:8].decode("cp1252")
            value = slot[8:].decode("cp1252").strip(" ")
            print(f"{kind} {module} {code} {value}")
    b = records[1]
    for request in sys.argv[1:]:
        position, width = (int(x) for x in request.split(","))
        print(f"B {position} [{b[position:position + width].decode('cp1252')}]")


if __name__ == "__main__":
    main()
