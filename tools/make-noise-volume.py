#!/usr/bin/env python3
"""Writes the engine's noise volume "NoiseVolume.dds": an 8-bit luminance volume of n x n x n
texels of smooth, periodic value noise (two octaves), from which start-up builds the curl-noise
field when no "curlNoise3D.cache" exists yet. Deterministic: the same file every run.

Usage: make-noise-volume.py OUTPUT [SIDE]   (SIDE defaults to 32)
"""
import struct
import sys


def lattice(period, seed):
    """Random values in 0..1 on a period^3 lattice, from a fixed linear congruential sequence."""
    state = seed
    values = []
    for _ in range(period ** 3):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        values.append((state >> 8) / float(1 << 23))
    return values


def octave(n, period, seed):
    """Value noise with smoothstep blending, periodic in n, sampled at every texel."""
    values = lattice(period, seed)
    step = n / period

    def at(i, j, k):
        return values[(i % period) + (j % period) * period + (k % period) * period * period]

    def smooth(t):
        return t * t * (3.0 - 2.0 * t)

    out = []
    for z in range(n):
        for y in range(n):
            for x in range(n):
                fx, fy, fz = x / step, y / step, z / step
                i, j, k = int(fx), int(fy), int(fz)
                tx, ty, tz = smooth(fx - i), smooth(fy - j), smooth(fz - k)
                c = 0.0
                for dz in (0, 1):
                    for dy in (0, 1):
                        for dx in (0, 1):
                            w = (tx if dx else 1 - tx) * (ty if dy else 1 - ty) * (tz if dz else 1 - tz)
                            c += w * at(i + dx, j + dy, k + dz)
                out.append(c)
    return out


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    n = int(sys.argv[2]) if len(sys.argv) == 3 else 32
    if n < 8 or n > 256 or n % 8:
        sys.exit("SIDE must be a multiple of 8 from 8 to 256")
    coarse = octave(n, n // 8, 1)
    fine = octave(n, n // 4, 2)
    texels = bytes(min(255, int((2 * c + f) / 3 * 256)) for c, f in zip(coarse, fine))

    header = bytearray(128)
    header[0:4] = b"DDS "
    # Size, flags (caps, height, width, pixel format, depth), height, width, pitch, depth, mip levels.
    struct.pack_into("<7I", header, 4, 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x800000, n, n, 0, n, 0)
    # Pixel format: luminance, 8 bits, red mask 0xFF.
    struct.pack_into("<8I", header, 76, 32, 0x20000, 0, 8, 0xFF, 0, 0, 0)
    # Capabilities: texture and complex; volume.
    struct.pack_into("<2I", header, 108, 0x1000 | 0x8, 0x200000)
    with open(sys.argv[1], "wb") as out:
        out.write(bytes(header) + texels)


if __name__ == "__main__":
    main()
