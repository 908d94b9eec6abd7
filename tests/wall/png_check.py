#!/usr/bin/env python3
"""A PNG reader of its own (Python's zlib, no image library), to check the
thumbnails Ombrelune writes without trusting Qt's reader: every chunk's CRC,
the header, the text chunks and where they stand, and the pixels once
inflated and unfiltered. Prints one JSON object; exits 1 on a bad file."""

import hashlib
import json
import struct
import sys
import zlib


def fail(why):
    print(json.dumps({"error": why}))
    sys.exit(1)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at, chunks, texts, idat = 8, [], {}, b""
    header = None
    while at < len(data):
        if at + 12 > len(data):
            fail("cut inside a chunk")
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("bad CRC in " + kind.decode("latin-1"))
        chunks.append(kind.decode("latin-1"))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"tEXt":
            key, value = body.split(b"\0", 1)
            texts[key.decode("latin-1")] = value.decode("latin-1")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
        if kind == b"IEND":
            break
    if at != len(data) or not chunks or chunks[0] != "IHDR" or chunks[-1] != "IEND":
        fail("chunks out of order or bytes after IEND")
    width, height, depth, colour, method, filtering, interlace = header
    if depth != 8 or colour not in (2, 6) or method or filtering or interlace:
        fail("not 8-bit RGB or RGBA")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        fail("inflated to %d bytes" % len(raw))
    pixels = bytearray()
    up = bytearray(stride)
    filters = set()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        filters.add(kind)
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            upleft = up[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up[i]) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up[i]) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up[i], upleft)) & 0xFF
            elif kind != 0:
                fail("filter %d" % kind)
        pixels += row
        up = row
    print(json.dumps({
        "width": width,
        "height": height,
        "channels": channels,
        "chunks": chunks,
        "text": texts,
        "filters": sorted(filters),
        "sha256": hashlib.sha256(bytes(pixels)).hexdigest(),
    }))


if __name__ == "__main__":
    main(sys.argv[1])
