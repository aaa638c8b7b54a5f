#!/usr/bin/env python3
"""Writes the morphological antialias's lookup tables, "AreaTexDX9.png" and "SearchTex.png".

The area table answers, for a pixel on an edge, how much of it and of its neighbour across the
edge the true outline covers. The outline is rebuilt from the edge's two ends as in
morphological antialiasing: an end where a crossing edge steps to the neighbour's side lies half
a pixel into the neighbour, one stepping to the pixel's own side half a pixel into the pixel,
and the outline runs straight between them (a Z), or from the stepping end to the far end (an
L), or from both ends to the middle (a U).

Layout (what "SMAA-2-BlendingWeightCalculation.fx" reads): 4 x 4 tiles of 17 x 17 texels,
68 x 68 in all. Tile (e1, e2) holds the crossing codes at the left (top) and right (bottom) end:
0 none, 1 neighbour's side, 2 own side, 3 both. Texel (d1, d2) within the tile holds the pixel
d1 pixels from the first end and d2 from the other. Red: the share of the neighbour the pixel's
side covers; green: the share of the pixel the neighbour's side covers; blue 0, alpha 255.

The search table decodes the two crossing edges met at an end into that code: a 2 x 2 table,
texel (x, y) for (edge on the neighbour's side, edge on the own side), red = code x 85.

Run with an output folder to write both files, or with --check FOLDER to compare.
"""
import struct
import sys
import zlib

TILE = 17
CODES = 4
SIZE = TILE * CODES
STEPS = 256


def end_height(code):
    return {1: 0.5, 2: -0.5}.get(code, 0.0)


def outline(h1, h2, length):
    """The outline's height over the edge, x from 0 (first end) to length (second end)."""
    if h1 != 0.0 and h2 != 0.0 and h1 == -h2:
        return lambda x: h1 + (h2 - h1) * x / length
    if h1 != 0.0 and h2 != 0.0:
        half = length / 2.0
        return lambda x: h1 * (1.0 - x / half) if x <= half else h2 * (x / half - 1.0)
    if h1 != 0.0:
        return lambda x: h1 * (1.0 - x / length)
    if h2 != 0.0:
        return lambda x: h2 * x / length
    return lambda x: 0.0


def area(e1, e2, d1, d2):
    length = d1 + d2 + 1
    height = outline(end_height(e1), end_height(e2), float(length))
    above = below = 0.0
    for i in range(STEPS):
        h = height(d1 + (i + 0.5) / STEPS)
        above += max(h, 0.0)
        below += max(-h, 0.0)
    return above / STEPS, below / STEPS


def byte(value):
    return max(0, min(255, int(round(value * 255.0))))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def area_table():
    rows = []
    for y in range(SIZE):
        row = []
        e2, d2 = divmod(y, TILE)
        for x in range(SIZE):
            e1, d1 = divmod(x, TILE)
            above, below = area(e1, e2, d1, d2)
            row += [byte(above), byte(below), 0, 255]
        rows.append(row)
    return png(SIZE, SIZE, rows)


def search_table():
    rows = []
    for own in range(2):
        row = []
        for neighbour in range(2):
            row += [(neighbour + 2 * own) * 85, 0, 0, 255]
        rows.append(row)
    return png(2, 2, rows)


def main(argv):
    check = len(argv) == 3 and argv[1] == "--check"
    if len(argv) != 2 and not check:
        sys.stderr.write("usage: smaa_tables.py [--check] FOLDER\n")
        return 2
    folder = argv[-1]
    tables = {"AreaTexDX9.png": area_table(), "SearchTex.png": search_table()}
    failed = False
    for name, data in tables.items():
        path = folder + "/" + name
        if check:
            try:
                with open(path, "rb") as existing:
                    same = existing.read() == data
            except OSError:
                same = False
            if not same:
                sys.stderr.write("%s differs from the generator's output\n" % path)
                failed = True
        else:
            with open(path, "wb") as out:
                out.write(data)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
