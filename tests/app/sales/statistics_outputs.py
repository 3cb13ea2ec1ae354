"""Reads a partner's file of the statistics on its own: Windows-1252, every line ended by CR LF, every record of the
length of its kind, and a trailer that counts the file. Prints "ok", or what is wrong."""

import sys

LENGTHS = {
    "flash": {"HDR": 160, "CUS": 172, "PRS": (159, 227), "TRL": 13},
    "infoscan": {"0": 132, "2": 132},
    "sellout": {"": 169},
}


def records(path):
    data = open(path, "rb").read()
    data.decode("cp1252")
    if not data.endswith(b"\r\n"):
        raise ValueError("the file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    if any(b"\n" in line or b"\r" in line for line in lines):
        raise ValueError("a line break that is not CR LF")
    return [line.decode("cp1252") for line in lines]


def expected_length(kind, record):
    for prefix, length in sorted(LENGTHS[kind].items(), key=lambda item: -len(item[0])):
        if record.startswith(prefix):
            return length
    raise ValueError("a record of no known kind: %r" % record[:10])


def check(kind, path):
    lines = records(path)
    if kind == "stock":
        first, *rest, trailer = lines
        cells = trailer.split("\t")
        if cells[0] != "TOTAL" or int(cells[-1]) != len(lines):
            raise ValueError("the trailer counts %s lines of %d" % (cells[-1], len(lines)))
        for line in rest:
            if len(line.split("\t")) != 4 or len(line.split("\t")[0]) != 16:
                raise ValueError("an article line of the wrong shape: %r" % line)
        return
    for line in lines:
        length = expected_length(kind, line)
        if len(line) not in (length if isinstance(length, tuple) else (length,)):
            raise ValueError("a record of %d characters: %r" % (len(line), line[:10]))
    if kind == "flash":
        if not lines[0].startswith("HDR") or not lines[-1].startswith("TRL"):
            raise ValueError("no header or no trailer")
        if int(lines[-1][3:]) != len(lines):
            raise ValueError("the trailer counts %s records of %d" % (lines[-1][3:], len(lines)))


if __name__ == "__main__":
    try:
        check(sys.argv[1], sys.argv[2])
        print("ok")
    except (ValueError, UnicodeDecodeError) as fault:
        print(fault)
