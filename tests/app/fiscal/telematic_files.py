#!/usr/bin/env python3
"""Reads a telematic fiscal file on its own and checks its frame.

    telematic_files.py vat-model FILE

Every record must be 1900 bytes, closed by "A" CR LF. The file of the VAT models is a header A with the supply code
IVC10 or IVP01, one record B for each return and a trailer Z that counts the records B. On success a JSON summary
goes to standard output (records, supply, returns, and the internal numbers of the returns); on the first fault its
description goes to standard error and the exit status is 1.
"""

import json
import sys


class Fault(Exception):
    pass


def expect(condition, text):
    if not condition:
        raise Fault(text)


def records_of(data, length):
    expect(len(data) > 0, "the file is empty")
    expect(len(data) % length == 0, f"{len(data)} bytes are not whole records of {length}")
    records = [data[i:i + length] for i in range(0, len(data), length)]
    for number, record in enumerate(records, 1):
        expect(record[-3:] == b"A\r\n", f"record {number} does not end with A CR LF")
        expect(b"\r" not in record[:-2] and b"\n" not in record[:-1], f"record {number} holds a line end")
    return records


def digits(record, start, width, what):
    text = record[start:start + width].decode("cp1252")
    expect(text.isdigit(), f"{what} at {start} is not zero-filled digits: {text!r}")
    return int(text)


def vat_model(data):
    records = records_of(data, 1900)
    expect(len(records) >= 3, "a file of returns has a header, a return and a trailer")
    header, returns, trailer = records[0], records[1:-1], records[-1]
    expect(header[0:1] == b"A", "the first record is not A")
    supply = header[15:20].decode("cp1252")
    expect(supply in ("IVC10", "IVP01"), f"unknown supply code {supply!r}")
    expect(header[20:22] in (b"01", b"10"), f"the supplier type is {header[20:22]!r}")
    numbers = []
    for position, record in enumerate(returns, 2):
        expect(record[0:1] == b"B", f"record {position} is not B")
        numbers.append(int(record[53:73].split()[0]))
        if supply == "IVC10":
            for box in range(18):
                amount = record[247 + 11 * box:258 + 11 * box].strip()
                expect(amount.lstrip(b"-").isdigit(), f"amount {box + 1} of record {position} is {amount!r}")
    expect(trailer[0:1] == b"Z", "the last record is not Z")
    expect(digits(trailer, 15, 9, "the count of returns") == len(returns), "the trailer's count is not the returns'")
    return {"records": len(records), "supply": supply, "returns": len(returns),
            "numbers": numbers}


READERS = {"vat-model": vat_model}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in READERS:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[2], "rb") as file:
        data = file.read()
    try:
        summary = READERS[sys.argv[1]](data)
    except Fault as fault:
        sys.stderr.write(f"{fault}\n")
        return 1
    json.dump(summary, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
