"""A second reader and writer of resource files, which shares nothing with the program's.

list FILE        prints type, id and data of each live resource, and fails if the map disagrees with the headers
big-endian FILE  writes a big-endian file that holds the resource TEXT 7
"""
import struct
import sys


def list_resources(content):
    def words(position):
        code, *numbers = struct.unpack_from("<4siii", content, position)
        return (code[::-1].decode(), *numbers)

    chain = set()
    position = 0
    while position < len(content):
        kind, number, _, size = words(position)
        if kind not in ("mapl", "rmap", "rdel"):
            chain.add((kind, number, position, size))
            print(kind, number, content[position + 16 : position + 16 + size].decode())
        position += 16 + size

    map_position = words(0)[2]
    kind, _, count, room = words(map_position)
    entries = {words(map_position + 16 * slot) for slot in range(1, count + 1)}
    assert kind == "rmap" and 16 * count <= room and position == len(content)
    assert chain == {entry for entry in entries if entry[0] != "rdel"}


def big_endian_file():
    rows = [(b"mapl", -1, 16, 0), (b"rmap", -1, 1, 16), (b"TEXT", 7, 48, 4), (b"TEXT", 7, 0, 4)]
    return b"".join(struct.pack(">4siii", *row) for row in rows) + b"ciao"


command, path = sys.argv[1:]
if command == "list":
    list_resources(open(path, "rb").read())
else:
    open(path, "wb").write(big_endian_file())
