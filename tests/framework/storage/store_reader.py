"""Reads a store of named objects on its own, from the layout of its pages: lists the directory and extracts a stream.

    store_reader.py list STORE             one line per object: its name and its size
    store_reader.py extract STORE NAME OUT writes the object's bytes to OUT
"""
import struct
import sys

PAGE = 1024


def page(data, offset):
    return data[offset:offset + PAGE]


def directory(data):
    """The (name, object id) pairs of tree 0 of the main index set, in key order."""
    main = page(data, 1024)
    assert main[0:4] == b"*CHK"
    key_length, key_type, flags, _, data_length, height, root, entries = struct.unpack(">BBBBHHII", main[150:166])
    assert key_type == 5 and root != 0
    extra = 0 if data_length == 255 else data_length

    def walk(offset, level):
        node = page(data, offset)
        assert node[0:4] == (b"*BRO" if level == 0 else b"*BTR")
        leftmost, _, used = struct.unpack(">IIH", node[8:18])
        if leftmost != 0xFFFFFFFF:
            yield from walk(leftmost, level + 1)
        at = 20
        while at < 20 + used:
            right, record = struct.unpack(">II", node[at:at + 8])
            length = node[at + 12]
            yield node[at + 13:at + 13 + length].decode("cp1252"), record
            if right != 0xFFFFFFFF:
                yield from walk(right, level + 1)
            at += 13 + length + extra

    found = list(walk(root, 0))
    assert len(found) == entries
    return found


def info(data, object_id):
    index_set = page(data, object_id)
    assert index_set[0:4] == b"*CHK"
    size = struct.unpack(">I", index_set[24:28])[0]
    list_root = struct.unpack(">I", index_set[46:50])[0]
    return size, list_root


def data_pages(data, offset):
    node = page(data, offset)
    assert node[0:4] in (b"*LSR", b"*LSA")
    leaf_flags, count = struct.unpack(">HH", node[20:24])
    for i in range(count):
        entry = struct.unpack(">I", node[36 + 4 * i:40 + 4 * i])[0]
        if leaf_flags & 1:
            yield entry
        else:
            yield from data_pages(data, entry)


def extract(data, object_id):
    size, list_root = info(data, object_id)
    content = bytearray()
    for index, offset in enumerate(data_pages(data, list_root)):
        data_page = page(data, offset)
        assert data_page[0:4] == b"*DAT" and struct.unpack(">I", data_page[12:16])[0] == index
        content += data_page[20:PAGE]
    return bytes(content[:size])


def main():
    command, store = sys.argv[1], sys.argv[2]
    with open(store, "rb") as source:
        data = source.read()
    assert data[0:4] == b"*BJM"
    names = directory(data)
    if command == "list":
        for name, object_id in names:
            print(f"{name}\t{info(data, object_id)[0]}")
    elif command == "extract":
        object_id = dict(names)[sys.argv[3]]
        with open(sys.argv[4], "wb") as target:
            target.write(extract(data, object_id))


main()
