"""What the list of VAT codes selects, from the records on standard input (code TAB description per line).

Arguments: lines of queries, each "locate INDEX TEXT" (the row that type-ahead selects: the first record, in the
index's order, whose key is at or after the typed text, upper-cased; 0 when none) or "sort CODES..." (the given records
sorted by description without regard to case, as codes).
"""
import sys


def main():
    records = [line.rstrip("\n").split("\t") for line in sys.stdin if line.strip()]
    by_code = sorted(records, key=lambda r: r[0].ljust(4).encode("cp1252"))
    by_description = sorted(records, key=lambda r: r[1].ljust(40).lower().encode("cp1252"))
    for query in sys.argv[1:]:
        kind, _, rest = query.partition(" ")
        if kind == "locate":
            index, _, typed = rest.partition(" ")
            typed = typed.upper()
            if index == "1":
                keys = [r[0].ljust(4)[: len(typed)].encode("cp1252") for r in by_code]
                wanted = typed.encode("cp1252")
            else:
                keys = [r[1].ljust(40).lower()[: len(typed)].encode("cp1252") for r in by_description]
                wanted = typed.lower().encode("cp1252")
            row = next((n + 1 for n, key in enumerate(keys) if key >= wanted), 0)
            print(row)
        elif kind == "sort":
            chosen = set(rest.split())
            print(" ".join(r[0] for r in by_description if r[0] in chosen))


main()
