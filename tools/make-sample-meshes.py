#!/usr/bin/env python3
"""Writes the meshes and the texture of the sample demo into samples/demo/scenes: text X files for
the floor, the crate, the glass pane, the orb, the lamp and the blob with its two morph-series
meshes (blob.morph1.x is the rest shape, blob.morph2.x the shape the blob swells into), and
crate.png. Run it from the repository root after changing a shape; its output is kept in
the repository (about 240 kilobytes)."""
import math
import os
import struct
import sys
import zlib


class Mesh:
    """Triangles with per-vertex normals and texture coordinates, and one material."""

    def __init__(self, material, colour, texture=None):
        self.material = material
        self.colour = colour
        self.texture = texture
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []

    def vertex(self, p, n, uv):
        self.positions.append(p)
        self.normals.append(n)
        self.uvs.append(uv)
        return len(self.positions) - 1

    def triangle(self, a, b, c, outward):
        """Adds a triangle whose front faces the outward direction, in the vertex order the X
        loader takes as front."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        e1 = [pb[i] - pa[i] for i in range(3)]
        e2 = [pc[i] - pa[i] for i in range(3)]
        cross = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        if sum(cross[i] * outward[i] for i in range(3)) < 0:
            b, c = c, b
        self.faces.append((a, b, c))

    def text(self):
        def num(v):
            s = "%.3f" % v
            s = s.rstrip("0").rstrip(".")
            return "0" if s in ("-0", "") else s

        def vec(v):
            return ";".join(num(c) for c in v) + ";"

        out = ["xof 0303txt 0032", ""]
        r, g, b = self.colour
        out.append("Material %s {" % self.material)
        out.append(" %s;%s;%s;1.0;;" % (num(r), num(g), num(b)))
        out.append(" 20.0;")
        out.append(" 0.3;0.3;0.3;;")
        out.append(" 0.0;0.0;0.0;;")
        if self.texture:
            out.append(' TextureFilename { "%s"; }' % self.texture)
        out.append("}")
        out.append("")
        out.append("Mesh %s {" % self.material)
        out.append(" %d;" % len(self.positions))
        out.append(",\n".join("  " + vec(p) for p in self.positions) + ";")
        out.append(" %d;" % len(self.faces))
        faces = ",\n".join("  3;%d,%d,%d;" % f for f in self.faces) + ";"
        out.append(faces)
        out.append(" MeshNormals {")
        out.append("  %d;" % len(self.normals))
        out.append(",\n".join("  " + vec(n) for n in self.normals) + ";")
        out.append("  %d;" % len(self.faces))
        out.append(faces)
        out.append(" }")
        out.append(" MeshTextureCoords {")
        out.append("  %d;" % len(self.uvs))
        out.append(",\n".join("  " + vec(uv) for uv in self.uvs) + ";")
        out.append(" }")
        out.append(" MeshMaterialList {")
        out.append("  1;")
        out.append("  %d;" % len(self.faces))
        out.append(",\n".join("  0" for _ in self.faces) + ";")
        out.append("  {%s}" % self.material)
        out.append(" }")
        out.append("}")
        return "\n".join(out) + "\n"


def box(material, colour, size, texture=None, tiles=1.0):
    """A box centred on the origin, four vertices per face so that each face has its own normal."""
    mesh = Mesh(material, colour, texture)
    half = [s / 2.0 for s in size]
    for axis in range(3):
        for sign in (-1.0, 1.0):
            normal = [0.0, 0.0, 0.0]
            normal[axis] = sign
            u_axis, v_axis = [a for a in range(3) if a != axis]
            corners = []
            for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign * half[axis]
                p[u_axis] = cu * half[u_axis]
                p[v_axis] = cv * half[v_axis]
                corners.append(mesh.vertex(p, normal, ((cu + 1) / 2.0 * tiles, (1 - cv) / 2.0 * tiles)))
            mesh.triangle(corners[0], corners[1], corners[2], normal)
            mesh.triangle(corners[0], corners[2], corners[3], normal)
    return mesh


def grid(material, colour, size, cells, tiles):
    """A floor facing up, centred on the origin, cut into cells so that it is lit evenly."""
    mesh = Mesh(material, colour)
    index = {}
    for j in range(cells + 1):
        for i in range(cells + 1):
            x = (i / cells - 0.5) * size
            z = (j / cells - 0.5) * size
            index[i, j] = mesh.vertex((x, 0.0, z), (0.0, 1.0, 0.0), (i / cells * tiles, j / cells * tiles))
    for j in range(cells):
        for i in range(cells):
            mesh.triangle(index[i, j], index[i + 1, j], index[i + 1, j + 1], (0, 1, 0))
            mesh.triangle(index[i, j], index[i + 1, j + 1], index[i, j + 1], (0, 1, 0))
    return mesh


def sphere(material, colour, radius, stacks, slices, bump=None):
    """A sphere of stacks x slices quads (the seam and the poles hold copies of their vertices).
    bump(theta, phi) scales the radius; the normals follow the bumped surface."""

    def point(theta, phi):
        r = radius * (bump(theta, phi) if bump else 1.0)
        return (r * math.sin(phi) * math.cos(theta), r * math.cos(phi), r * math.sin(phi) * math.sin(theta))

    def normal(theta, phi):
        if not bump:
            p = point(theta, phi)
            return tuple(c / radius for c in p)
        e = 1e-3
        # Near the poles the theta tangent vanishes: step phi away from them for the derivative.
        phi_d = min(max(phi, 2 * e), math.pi - 2 * e)
        pt0, pt1 = point(theta - e, phi_d), point(theta + e, phi_d)
        pp0, pp1 = point(theta, phi_d - e), point(theta, phi_d + e)
        dt = [pt1[i] - pt0[i] for i in range(3)]
        dp = [pp1[i] - pp0[i] for i in range(3)]
        n = (dp[1] * dt[2] - dp[2] * dt[1], dp[2] * dt[0] - dp[0] * dt[2], dp[0] * dt[1] - dp[1] * dt[0])
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        n = [c / length for c in n]
        p = point(theta, phi)
        if sum(n[i] * p[i] for i in range(3)) < 0:
            n = [-c for c in n]
        return tuple(n)

    mesh = Mesh(material, colour)
    index = {}
    for i in range(stacks + 1):
        phi = math.pi * i / stacks
        for j in range(slices + 1):
            theta = 2 * math.pi * j / slices
            index[i, j] = mesh.vertex(point(theta, phi), normal(theta, phi), (j / slices, i / stacks))
    for i in range(stacks):
        for j in range(slices):
            a, b, c, d = index[i, j], index[i + 1, j], index[i + 1, j + 1], index[i, j + 1]
            centre = [sum(mesh.positions[k][n] for k in (a, b, c, d)) / 4 for n in range(3)]
            if i != stacks - 1:
                mesh.triangle(a, b, c, centre)
            if i != 0:
                mesh.triangle(a, c, d, centre)
    return mesh


def png(width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def crate_pixel(x, y):
    """Wooden boards with dark seams and a frame: light and dark enough for the texture to show."""
    size = 64
    frame = x < 5 or y < 5 or x >= size - 5 or y >= size - 5
    seam = (y % 16) in (0, 1)
    grain = 0.85 + 0.15 * math.sin(x * 0.7 + math.sin(y * 0.9) * 2.0 + (y // 16) * 1.7)
    if frame:
        return (90, 52, 24)
    if seam:
        return (60, 34, 16)
    return (int(205 * grain), int(145 * grain), int(80 * grain))


def main(folder):
    blob_bump = lambda theta, phi: 1.0 + 0.28 * math.sin(3 * theta) * math.sin(phi) ** 2 * math.cos(2 * phi)
    meshes = {
        "floor.x": grid("Floor", (0.7, 0.7, 0.7), 30.0, 15, 15.0),
        "crate.x": box("Crate", (1.0, 1.0, 1.0), (1.3, 1.3, 1.3), "crate.png"),
        "glass.x": box("Glass", (0.5, 0.8, 1.0), (1.5, 1.9, 0.08)),
        "orb.x": sphere("Orb", (0.9, 0.2, 0.15), 0.8, 14, 28),
        "lamp.x": sphere("Lamp", (1.0, 0.8, 0.4), 0.2, 8, 16),
        "blob.x": sphere("Blob", (0.3, 0.8, 0.35), 0.6, 12, 24),
        "blob.morph1.x": sphere("Blob", (0.3, 0.8, 0.35), 0.6, 12, 24),
        "blob.morph2.x": sphere("Blob", (0.3, 0.8, 0.35), 0.6, 12, 24, blob_bump),
    }
    for name, mesh in meshes.items():
        with open(os.path.join(folder, name), "w") as out:
            out.write(mesh.text())
    with open(os.path.join(folder, "crate.png"), "wb") as out:
        out.write(png(64, 64, crate_pixel))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "samples/demo/scenes")
