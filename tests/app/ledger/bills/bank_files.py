#!/usr/bin/env python3
"""Reads a bank file of credit transfers, bank receipts or direct debits on its own and checks it.

    bank_files.py cbi|riba|riba-plain|rid FILE [--line-ends]

Every record must be 120 characters with its first one blank, the records of each transfer or bill must come in the
order of their format and carry its number, and the trailer must count the transfers or bills and the records and
add up their amounts. The IBANs of the transfers' coordinates must be valid. On success a JSON summary goes to
standard output; on the first fault its description goes to standard error and the exit status is 1.
"""

import datetime
import json
import re
import sys

from stdnum import iban


class Fault(Exception):
    pass


def field(record, first, last):
    """Positions from 1, both ends included."""
    return record[first - 1:last]


def expect(condition, text):
    if not condition:
        raise Fault(text)


def number(record, first, last, what):
    text = field(record, first, last)
    expect(re.fullmatch(r"[0-9]+", text), f"{what} at {first}-{last} is not zero-filled digits: {text!r}")
    return int(text)


def date(record, first, what, absent=False):
    """ddmmyy at `first`; "000000" stands for no date where `absent` allows it."""
    text = field(record, first, first + 5)
    if absent and text == "000000":
        return None
    try:
        return datetime.datetime.strptime(text, "%d%m%y").date()
    except ValueError:
        raise Fault(f"{what} at {first} is not a date: {text!r}")


def split_records(data, line_ends):
    expect(b"\n" not in data.replace(b"\r\n", b"") and b"\r" not in data.replace(b"\r\n", b""),
           "a stray line end")
    if line_ends:
        expect(data.endswith(b"\r\n") or not data, "the last record lacks its line end")
        chunks = data.split(b"\r\n")[:-1] if data else []
    else:
        expect(b"\r\n" not in data, "line ends in a file that should have none")
        expect(len(data) % 120 == 0, f"the size {len(data)} is not a multiple of 120")
        chunks = [data[i:i + 120] for i in range(0, len(data), 120)]
    records = []
    for index, chunk in enumerate(chunks, 1):
        expect(len(chunk) == 120, f"record {index} has {len(chunk)} characters")
        expect(all(byte >= 0x20 and byte != 0x7F for byte in chunk), f"record {index} holds a control character")
        text = chunk.decode("cp1252")
        expect(text[0] == " ", f"record {index} does not begin with a blank")
        records.append(text)
    return records


def kind(record):
    return field(record, 2, 3)


def fixed(record, first, text, what):
    expect(field(record, first, first + len(text) - 1) == text,
           f"{what}: {text!r} expected at {first}, found {field(record, first, first + len(text) - 1)!r}")


def blank(record, first, last, what):
    expect(field(record, first, last).strip() == "", f"{what}: positions {first}-{last} should be blank")


def groups(records, opening, layout):
    """Splits the records between header and trailer into one group for each transfer or bill; `layout` tells
    whether a sequence of record kinds is whole."""
    result = []
    for record in records:
        if kind(record) == opening:
            result.append([])
        expect(result, f"a record {kind(record)} before the first {opening}")
        result[-1].append(record)
    for position, group in enumerate(result, 1):
        kinds = [kind(record) for record in group]
        expect(layout(kinds), f"transfer or bill {position} has the records {kinds}")
        for record in group:
            expect(number(record, 4, 10, "number") == position,
                   f"a record {kind(record)} of the {position}th group is numbered {field(record, 4, 10)}")
    return result


def description_layout(kinds):
    middle = kinds[4:-1]
    return middle == ["50"] or (1 <= len(middle) <= 5 and all(k == "60" for k in middle))


def description_of(group):
    return "".join(field(record, 11, 100) for record in group if kind(record) in ("50", "60")).rstrip()


def stamp(record):
    return field(record, 4, 25)


def check_transfers(records):
    expect(records, "an empty file")
    header, trailer = records[0], records[-1]
    expect(kind(header) == "PC" and kind(trailer) == "EF", "the file does not run from PC to EF")
    fixed(header, 114, "E", "PC currency")
    date(header, 14, "creation date")
    transfers = groups(records[1:-1], "10",
                       lambda k: k[:4] == ["10", "16", "17", "20"] and k[4:6] == ["30", "40"]
                       and k[-1] == "70" and description_layout(k[2:]))
    amounts, ibans, descriptions = [], [], []
    for group in transfers:
        ten, sixteen, seventeen = group[0], group[1], group[2]
        fixed(ten, 29, "48000", "causal")
        fixed(ten, 47, "+", "sign")
        fixed(ten, 97, "4", "code kind")
        fixed(ten, 114, "1", "record 10")
        fixed(ten, 120, "E", "currency")
        date(ten, 17, "execution date", absent=True)
        date(ten, 23, "value date", absent=True)
        expect(field(ten, 92, 96) == field(header, 4, 8), "the SIA of record 10 is not the sender's")
        expect(field(ten, 48, 52) == field(header, 9, 13), "record 10 names another ABI than the receiver's")
        expect(field(ten, 48, 57) == field(sixteen, 16, 25), "record 16 names another branch than record 10")
        expect(field(ten, 58, 69) == field(sixteen, 26, 37), "record 16 names another account than record 10")
        expect(field(ten, 70, 79) == field(seventeen, 16, 25), "record 17 names another branch than record 10")
        expect(field(ten, 80, 91) == field(seventeen, 26, 37), "record 17 names another account than record 10")
        for coordinates in (sixteen, seventeen):
            blank(coordinates, 38, 120, f"record {kind(coordinates)}")
            code = field(coordinates, 11, 37)
            try:
                iban.validate(code)
            except Exception as error:
                raise Fault(f"record {kind(coordinates)} holds the invalid IBAN {code!r}: {error}")
            ibans.append(code)
        amounts.append(number(ten, 34, 46, "amount"))
        descriptions.append(description_of(group))
    expect(stamp(trailer) == stamp(header), "EF does not repeat the sender and the time of PC")
    fixed(trailer, 53, "0" * 15, "EF negative total")
    expect(number(trailer, 46, 52, "transfers") == len(transfers), "EF counts other transfers than the file's")
    expect(number(trailer, 68, 82, "total") == sum(amounts), "EF gives another total than the transfers'")
    expect(number(trailer, 83, 89, "records") == len(records), "EF counts other records than the file's")
    return {"count": len(transfers), "total": sum(amounts), "amounts": amounts, "ibans": ibans,
            "descriptions": descriptions}


def check_receipts(records, cbi):
    header, trailer = records[0], records[-1]
    expect(kind(header) == ("IB" if cbi else "RB") and kind(trailer) == "EF", "the file does not run from its header to EF")
    date(header, 14, "creation date")
    mark = field(header, 114, 114)
    if not cbi:
        blank(header, 20, 25, "plain header's time")
    expect(mark in ("E", "I") if cbi else mark == " ", f"the header's currency mark {mark!r}")
    bills = groups(records[1:-1], "14", lambda k: k == ["14", "20", "30", "40", "50", "51", "70"])
    amounts = []
    for position, group in enumerate(bills, 1):
        fourteen = group[0]
        date(fourteen, 23, "due date")
        fixed(fourteen, 29, "30000", "causal")
        fixed(fourteen, 47, "-", "sign")
        fixed(fourteen, 97, "4", "code kind")
        expect(field(fourteen, 120, 120) == mark, "record 14 has another currency mark than the header")
        expect(field(fourteen, 92, 96) == field(header, 4, 8), "the SIA of record 14 is not the sender's")
        expect(field(fourteen, 48, 52) == field(header, 9, 13), "record 14 names another ABI than the receiver's")
        expect(field(group[5], 21, 40) == field(group[1], 11, 30), "record 51 names another company than record 20")
        if not cbi:
            blank(fourteen, 58, 69, "plain record 14")
        expect(field(group[5], 11, 20) == f"{position:010d}", "record 51 does not repeat the bill's number")
        amounts.append(number(fourteen, 34, 46, "amount"))
    expect(field(trailer, 4, 19) == field(header, 4, 19), "EF does not repeat the sender and the date")
    expect(field(trailer, 20, 25) == field(header, 20, 25), "EF does not repeat the time")
    expect(field(trailer, 114, 114) == mark, "EF has another currency mark")
    fixed(trailer, 68, "0" * 15, "EF zeros")
    expect(number(trailer, 46, 52, "bills") == len(bills), "EF counts other bills than the file's")
    expect(number(trailer, 53, 67, "total") == sum(amounts), "EF gives another total than the bills'")
    expect(number(trailer, 83, 89, "records") == len(records) == 7 * len(bills) + 2,
           "EF counts other records than the file's")
    return {"count": len(bills), "total": sum(amounts), "amounts": amounts}


def check_debits(records):
    header, trailer = records[0], records[-1]
    expect(kind(header) == "IR" and kind(trailer) == "EF", "the file does not run from IR to EF")
    fixed(header, 114, "E", "IR currency")
    date(header, 14, "creation date")
    bills = groups(records[1:-1], "10",
                   lambda k: k[:4] == ["10", "20", "30", "40"] and k[-1] == "70" and description_layout(k))
    amounts, descriptions = [], []
    for group in bills:
        ten = group[0]
        date(ten, 11, "due date")
        fixed(ten, 29, "50000", "causal")
        fixed(ten, 47, "-", "sign")
        fixed(ten, 97, "4", "code kind")
        fixed(ten, 120, "E", "currency")
        expect(field(ten, 11, 16) == field(ten, 23, 28), "record 10 gives two due dates")
        expect(field(ten, 92, 96) == field(header, 4, 8), "the SIA of record 10 is not the sender's")
        expect(field(ten, 48, 52) == field(header, 9, 13), "record 10 names another ABI than the receiver's")
        blank(group[3], 71, 120, "record 40")
        amounts.append(number(ten, 34, 46, "amount"))
        descriptions.append(description_of(group))
    expect(stamp(trailer) == stamp(header), "EF does not repeat the sender and the time of IR")
    fixed(trailer, 114, "E", "EF currency")
    fixed(trailer, 68, "0" * 15, "EF zeros")
    expect(number(trailer, 46, 52, "bills") == len(bills), "EF counts other bills than the file's")
    expect(number(trailer, 53, 67, "total") == sum(amounts), "EF gives another total than the bills'")
    expect(number(trailer, 83, 89, "records") == len(records), "EF counts other records than the file's")
    return {"count": len(bills), "total": sum(amounts), "amounts": amounts, "descriptions": descriptions}


def main(arguments):
    file_kind, path = arguments[0], arguments[1]
    line_ends = "--line-ends" in arguments[2:]
    with open(path, "rb") as source:
        data = source.read()
    try:
        records = split_records(data, line_ends)
        if not records:
            summary = {"count": 0, "total": 0}
        elif file_kind == "cbi":
            summary = check_transfers(records)
        elif file_kind in ("riba", "riba-plain"):
            summary = check_receipts(records, file_kind == "riba")
        elif file_kind == "rid":
            summary = check_debits(records)
        else:
            raise Fault(f"unknown kind {file_kind}")
    except Fault as fault:
        print(fault, file=sys.stderr)
        return 1
    summary["records"] = len(records)
    summary["kinds"] = [kind(record) for record in records]
    print(json.dumps(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
