#!/usr/bin/env python3
"""Reads a tab-separated file of the lots on its own: the serial numbers delivered ("serials") or the lots' extended
data ("extended"). Every line must decode as Windows-1252 and end with CR LF, hold its number of fields with each
fixed field as wide as the record keeps it, and carry no stray tab or line end. Prints a JSON summary: the number of
data lines and the values of the last one."""

import json
import sys

SERIAL_TITLES = ["Numero Mov.", "Num. DdT", "Data DdT", "Num. Fatt.", "Data Fatt.", "Cod.Cliente", "Cliente",
                 "Cod.Destino", "Destino", "Matricola"]
# The widths of the fields as stored; None for a number or a date, which may be empty.
SERIAL_WIDTHS = [None, 10, None, 10, None, 6, None, 6, None, 30]

EXTENDED_TITLES = ["Cod. Articolo", "Matricola", "Numero Documento", "Data", "Cod. Cliente", "Rag. Sociale",
                   "Indirizzo", "CAP", "Localita'", "Prov.", "Telefono", "Fax", "e-mail", "Cod. Destino", "Destino",
                   "Indirizzo dest.", "CAP dest.", "Localita dest.'", "Prov. dest.", "DFA1", "DFTR"]
EXTENDED_WIDTHS = [16, 30, 10, None, 6, 40, 40, 6, 40, 2, 60, 60, 60, 6, 40, 40, 6, 40, 2, 40, 40]


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read_lines(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        fail("the file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\r" in line or b"\n" in line:
            fail(f"line {number} holds a line end of its own")
    try:
        return [line.decode("cp1252") for line in lines]
    except UnicodeDecodeError as error:
        fail(f"not Windows-1252: {error}")


def check_date(text, number):
    if text == "":
        return
    parts = text.split("/")
    if len(parts) != 3 or [len(p) for p in parts] != [2, 2, 4] or not all(p.isdigit() for p in parts):
        fail(f"line {number}: {text!r} is not a date of four-digit year")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    titles, widths = (SERIAL_TITLES, SERIAL_WIDTHS) if kind == "serials" else (EXTENDED_TITLES, EXTENDED_WIDTHS)
    lines = read_lines(path)
    if lines[0].split("\t") != titles:
        fail(f"the title line is {lines[0]!r}")
    last = []
    for number, line in enumerate(lines[1:], 2):
        fields = line.split("\t")
        if len(fields) != len(titles):
            fail(f"line {number} has {len(fields)} fields, not {len(titles)}")
        for index, (field, width) in enumerate(zip(fields, widths)):
            if width is not None and len(field) != width:
                fail(f"line {number}: field {index + 1} is {len(field)} characters wide, not {width}")
        for index, title in enumerate(titles):
            if title.startswith("Data"):
                check_date(fields[index], number)
        if kind == "serials" and not fields[0].isdigit():
            fail(f"line {number}: the movement number is {fields[0]!r}")
        last = [field.rstrip() for field in fields]
    summary = {"lines": len(lines) - 1}
    for title, value in zip(titles, last):
        summary[title] = value
    print(json.dumps(summary, ensure_ascii=False))


if __name__ == "__main__":
    main()
