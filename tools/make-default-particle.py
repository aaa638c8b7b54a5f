#!/usr/bin/env python3
"""Writes assets/textures/RyDefaultParticle.png: the particle image emitters use when a script or
scene names none. A white 32x32 dot whose alpha falls off smoothly to the edge, so additive and
alpha-blended particles both look round."""
import math
import struct
import sys
import zlib

SIZE = 32


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = bytearray()
    centre = (SIZE - 1) / 2.0
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            d = math.hypot(x - centre, y - centre) / (SIZE / 2.0)
            a = max(0.0, 1.0 - d)
            alpha = int(round(255 * a * a * (3 - 2 * a)))
            rows += bytes((255, 255, 255, alpha))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/textures/RyDefaultParticle.png")
