"""Reads a customer and supplier VAT-list file on stdin and checks it against its layout: records of 1800 bytes
ending in "A" CR LF, a header, the customers' and suppliers' records of 70 slots, the totals, and a trailer equal to
the header. Prints the header, the entries and the totals; exits with 1 and the faults on stderr when the file is wrong."""

import sys

RECORD = 1800
SLOTS = 70
SLOT = 24

CUSTOMER_AMOUNTS = ["CL004001", "CL004002", "CL005001", "CL006001", "CL007001",
                    "CL008001", "CL008002", "CL009001", "CL010001", "CL011001"]
SUPPLIER_AMOUNTS = ["FR004001", "FR004002", "FR005001", "FR006001", "FR007001", "FR008001",
                    "FR009001", "FR009002", "FR010001", "FR011001", "FR012001", "FR013001"]


def main():
    data = sys.stdin.buffer.read()
    faults = []
    if len(data) % RECORD:
        faults.append(f"length {len(data)} is not a multiple of {RECORD}")
    records = [data[i:i + RECORD] for i in range(0, len(data) - len(data) % RECORD, RECORD)]
    for n, record in enumerate(records):
        if record[RECORD - 3:] != b"A\r\n":
            faults.append(f"record {n} does not end in A CR LF")
    kinds = "".join(chr(r[0]) for r in records)
    if not (kinds.startswith("0") and kinds.endswith("39")) or kinds != "0" + "1" * kinds.count("1") + \
            "2" * kinds.count("2") + "39":
        faults.append(f"records in the order {kinds}")
    if faults:
        print("\n".join(faults), file=sys.stderr)
        sys.exit(1)

    header, trailer = records[0], records[-1]
    if header[1:] != trailer[1:]:
        faults.append("the trailer differs from the header")
    text = header.decode("cp1252")
    heading = {
        "supply": text[1:8],
        "tax_code": text[8:24].rstrip(),
        "vat_number": text[24:35].rstrip(),
        "surname": text[35:61].rstrip(),
        "first_name": text[61:86].rstrip(),
        "sex": text[86:87].strip(),
        "birth_date": text[87:95].strip(),
        "denomination": text[137:207].rstrip(),
        "town": text[207:247].rstrip(),
        "province": text[247:249].rstrip(),
        "obliged": text[249:265].rstrip(),
        "year": text[265:269],
        "zeros": text[269:277],
        "intermediary": text[277:293].rstrip(),
        "caf": text[293:298],
        "commitment": text[298:299],
        "commitment_date": text[299:307],
    }
    if text[307:RECORD - 3].strip():
        faults.append("the header has text beyond its fields")

    entries = {"1": [], "2": []}
    for record in records[1:-2]:
        kind = chr(record[0])
        body = record.decode("cp1252")
        if body[1 + SLOTS * SLOT:RECORD - 3].strip():
            faults.append(f"a record {kind} has text after its slots")
        for s in range(SLOTS):
            slot = body[1 + s * SLOT:1 + (s + 1) * SLOT]
            if not slot.strip():
                continue
            code, value = slot[:8], slot[8:]
            if code.endswith("001001"):
                entries[kind].append({"number": int(value), "amounts": {}})
            elif not entries[kind]:
                faults.append(f"slot {code} before the first entry")
            elif code[2:5] == "002":
                entries[kind][-1]["tax_code"] = value.rstrip()
            elif code[2:5] == "003":
                entries[kind][-1]["vat_number"] = value.rstrip()
            else:
                if value != value.strip().rjust(16):
                    faults.append(f"amount {code} is not right-aligned: {value!r}")
                entries[kind][-1]["amounts"][code] = int(value)

    totals_text = records[-2].decode("cp1252")
    customers, suppliers = int(totals_text[1:9]), int(totals_text[9:17])
    totals = {}
    for n, code in enumerate(CUSTOMER_AMOUNTS + SUPPLIER_AMOUNTS):
        totals[code] = int(totals_text[17 + 20 * n:37 + 20 * n])
    if totals_text[17 + 20 * 22:RECORD - 3].strip():
        faults.append("the totals record has text beyond its amounts")
    if customers != len(entries["1"]) or suppliers != len(entries["2"]):
        faults.append(f"record 3 counts {customers} and {suppliers} entries, the file has "
                      f"{len(entries['1'])} and {len(entries['2'])}")
    for kind in "12":
        if [e["number"] for e in entries[kind]] != list(range(1, len(entries[kind]) + 1)):
            faults.append(f"the entries of records {kind} are not numbered from 1")
        for code in CUSTOMER_AMOUNTS if kind == "1" else SUPPLIER_AMOUNTS:
            added = sum(e["amounts"].get(code, 0) for e in entries[kind])
            if added != totals[code]:
                faults.append(f"{code}: the slots add up to {added}, record 3 says {totals[code]}")

    if faults:
        print("\n".join(faults), file=sys.stderr)
        sys.exit(1)
    # One line for the file's records, one for each field of the header that is set, one for each entry and one
    # for the totals that are not zero.
    print("records", kinds)
    for name, value in heading.items():
        if value.strip():
            print(name, value)
    for kind in "12":
        for e in entries[kind]:
            amounts = " ".join(f"{code}={value}" for code, value in e["amounts"].items())
            print(kind, e["number"], e.get("tax_code", ""), e.get("vat_number", ""), amounts)
    print("totals", " ".join(f"{code}={value}" for code, value in totals.items() if value))

main()
