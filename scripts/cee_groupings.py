#!/usr/bin/env python3
"""Writes RaggruppamentiCEExbrl.txt, the groupings of the EEC balance sheet that the program loads into TBXE, from the
readable table resources/textio/cee_groupings.txt (whose head says how it is written).

The file is in the flat layout of the text import: one record to a line, the fields of TBXE in the order of its
declaration, TAB-separated, in Windows-1252, each line ended by CR LF.

    scripts/cee_groupings.py           writes the file beside the table
    scripts/cee_groupings.py --check   fails when the file differs from what the table gives
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "resources/textio/cee_groupings.txt"
OUTPUT = ROOT / "resources/textio/RaggruppamentiCEExbrl.txt"

# The widths of the text fields of TBXE, in bytes of Windows-1252.
WIDTHS = {"code": 12, "description": 60, "label": 12, "formula": 200, "xbrl": 250, "xbrl_total": 250}
NATURES = {"Attività": 1, "Passività": 2, "Costi": 3, "Ricavi": 4}
NO, YES = 1, 2
DETAIL_LEVEL = 4
CODE = re.compile(r"[0-9A-Z]+(\.[0-9A-Z]+){0,3}")


class TableError(Exception):
    pass


def level_of(code):
    return code.count(".") + 1


def parent_of(code):
    return code.rsplit(".", 1)[0] if "." in code else None


def width_of(text):
    try:
        return len(text.encode("cp1252"))
    except UnicodeEncodeError as error:
        raise TableError(f"{text!r}: a character that Windows-1252 lacks") from error


def read_table(text):
    """The lines of the table as dictionaries, in the order given."""
    lines = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        columns = [column.strip() for column in line.split("|")]
        if not 4 <= len(columns) <= 7:
            raise TableError(f"line {number}: 4 to 7 columns separated by |, not {len(columns)}")
        columns += [""] * (7 - len(columns))
        code, label, nature, description, formula, xbrl, xbrl_total = columns
        entry = dict(code=code, label=label, nature=nature, description=description, formula=formula, xbrl=xbrl,
                     xbrl_total=xbrl_total, printed=YES, line=number)
        for field, width in WIDTHS.items():
            if width_of(entry[field]) > width:
                raise TableError(f"line {number}: the {field} is longer than {width}")
        if not CODE.fullmatch(code):
            raise TableError(f"line {number}: {code!r} is no code of one to four dotted levels")
        if (nature != "") != (level_of(code) == 1):
            raise TableError(f"line {number}: a nature belongs to the sections, and every section has one")
        if nature and nature not in NATURES:
            raise TableError(f"line {number}: the nature is one of {', '.join(NATURES)}")
        if not description:
            raise TableError(f"line {number}: the description is missing")
        lines.append(entry)
    return lines


def filler(code, like):
    """A level that the law leaves out, or the detail under an element: not printed, worded as the element."""
    return dict(like, code=code, nature="", formula="", xbrl="", xbrl_total="", printed=NO)


def complete_tree(lines):
    """Every line with its missing parents before it and, when nothing hangs from it, its detail after it."""
    codes = {line["code"] for line in lines}
    if len(codes) != len(lines):
        raise TableError("a code is given twice")
    ancestors = {code.rsplit(".", depth)[0] for code in codes for depth in range(1, level_of(code))}
    tree = []
    for line in lines:
        code = line["code"]
        missing = []
        parent = parent_of(code)
        while parent and parent not in codes:
            missing.insert(0, parent)
            parent = parent_of(parent)
        if missing and parent is None:
            raise TableError(f"line {line['line']}: {code} has no section")
        for absent in missing:
            above = next(entry for entry in reversed(tree) if entry["code"] == parent_of(absent))
            tree.append(filler(absent, above))
            codes.add(absent)
        tree.append(line)
        if line["formula"] or code in ancestors:
            continue
        below = code
        while level_of(below) < DETAIL_LEVEL:
            below += ".0" if level_of(below) == DETAIL_LEVEL - 1 else ".00"
            tree.append(filler(below, line))
    return tree


def check_tree(tree):
    """Key order is the order of the tree, and formulas name lines of the file."""
    codes = [entry["code"].encode("cp1252").ljust(WIDTHS["code"]) for entry in tree]
    if codes != sorted(codes):
        first = next(i for i in range(1, len(codes)) if codes[i] < codes[i - 1])
        raise TableError(f"{tree[first]['code']} comes before {tree[first - 1]['code']} in the order of the key")
    known = {entry["code"] for entry in tree}
    for entry in tree:
        for term in filter(None, re.split(r"[+\- ]", entry["formula"])):
            if term not in known:
                raise TableError(f"line {entry['line']}: the formula names {term}, which is not in the table")


def nature_of(entry, sections):
    return NATURES[sections[entry["code"].split(".")[0]]]


def record_line(entry, sections):
    fields = [
        entry["code"],
        entry["description"],
        entry["label"],
        str(nature_of(entry, sections)),
        str(entry["printed"]),
        str(level_of(entry["code"])),
        str(YES if entry["formula"] else NO),
        entry["formula"],
        entry["xbrl"],
        entry["xbrl_total"],
    ]
    return "\t".join(fields) + "\r\n"


def generate(text):
    tree = complete_tree(read_table(text))
    check_tree(tree)
    sections = {entry["code"]: entry["nature"] for entry in tree if level_of(entry["code"]) == 1}
    return "".join(record_line(entry, sections) for entry in tree).encode("cp1252")


def main(arguments):
    try:
        generated = generate(SOURCE.read_text(encoding="utf-8"))
    except TableError as error:
        print(f"{SOURCE.relative_to(ROOT)}: {error}", file=sys.stderr)
        return 1
    if arguments == ["--check"]:
        if not OUTPUT.exists() or OUTPUT.read_bytes() != generated:
            print(f"{OUTPUT.relative_to(ROOT)} differs from its table: run scripts/cee_groupings.py", file=sys.stderr)
            return 1
        return 0
    if arguments:
        print(__doc__, file=sys.stderr)
        return 2
    OUTPUT.write_bytes(generated)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
