"""Deflates standard input to a raw stream, or with the argument 'inflate' expands one."""
import sys
import zlib

data = sys.stdin.buffer.read()
if sys.argv[1:] == ["inflate"]:
    sys.stdout.buffer.write(zlib.decompress(data, wbits=-15))
else:
    sys.stdout.buffer.write(zlib.compress(data, wbits=-15))
