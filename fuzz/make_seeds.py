#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets whose input is no stored format but a
recipe the target decodes itself (geometry, edits, field texts, times), and of
the shader reference files. The record targets' seeds come from
fuzz_seed_maker, which uses the real writers.

    fuzz/make_seeds.py [corpus folder]   (default: fuzz/corpus)
"""
import math
import os
import struct
import sys

CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")


def save(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def floats(*values):
    # The targets copy reals as they lie in memory: little-endian here.
    return struct.pack("<%df" % len(values), *values)


# Boolean operands: counts, flags (1: with edges), coordinates as small whole
# numbers (kind byte below 240, then a signed byte times 4), indices stored + 1,
# then the position.
def operand(points, triangles=(), quadrangles=(), edges=True, position=(0, 0)):
    out = bytes([len(points), len(triangles), len(quadrangles), 1 if edges else 0])
    for p in points:
        for c in p:
            out += bytes([0]) + struct.pack("b", c)
    for face in list(triangles) + list(quadrangles):
        out += bytes(i + 1 for i in face)
    return out + struct.pack("bb", *position)


CUBE = [(x, y, z) for z in (-5, 5) for y in (-5, 5) for x in (-5, 5)]
CUBE_FACES = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
TETRA = [(-6, -6, -6), (6, -6, -6), (0, 6, -6), (0, 0, 6)]
TETRA_FACES = [(0, 2, 1), (0, 1, 3), (1, 2, 3), (2, 0, 3)]


def boolean_seeds():
    cube = operand(CUBE, quadrangles=CUBE_FACES)
    save("boolean", "cubes_overlapping", cube + operand(CUBE, quadrangles=CUBE_FACES, position=(10, 10)))
    save("boolean", "cube_tetrahedron", cube + operand(TETRA, triangles=TETRA_FACES, position=(5, 0)))
    save("boolean", "cubes_coincident", cube + operand(CUBE, quadrangles=CUBE_FACES, edges=False))
    save("boolean", "cubes_apart", cube + operand(CUBE, quadrangles=CUBE_FACES, position=(100, 0)))


# Selection edits: operation, index + 8, second index + 8.
def index_selection_seeds():
    def edits(*ops):
        return b"".join(bytes([op, a + 8, b + 8]) for op, a, b in ops)

    save("index_selection", "ranges", edits((4, 2, 40), (1, 10, 0), (3, 30, 60), (0, 100, 0), (2, 35, 0), (5, 0, 0)))
    save("index_selection", "toggles", edits((0, 0, 0), (0, 1, 0), (0, 3, 0), (2, 2, 0), (2, 1, 0), (3, -5, 4),
                                             (1, 3, 0), (5, 0, 0), (4, -3, 2)))
    save("index_selection", "adjacent_runs", edits((3, 0, 9), (3, 10, 19), (3, 5, 14), (0, 20, 0), (1, 20, 0),
                                                   (3, 200, 247)))


# Pixel writers: depth index, picture and texture sizes, then operations of nine
# little-endian longs; small coordinates are stored as c << 2 | 1.
def pixel_span_seeds():
    def c(v):
        return v << 2 | 1

    def op(code, a, b, cc, d, e, f, z=1000, dz=50):
        return struct.pack("<9i", code, c(a), c(b), c(cc), c(d), c(e), c(f), z, dz)

    ops = [op(0, 60, 30, 10, 0, 0, 0), op(1, 2, 3, 20, 15, 40, 50), op(2, 1, 1, 30, 20, 0, 0),
           op(3, 2, 2, 30, 5, 12, 25), op(4, 0, 0, 39, 0, 20, 29), op(5, 5, 5, 35, 8, 15, 28),
           op(6, 4, 4, 63, 32, 1, 0), op(7, 4, 4, 0, 0, 0, 0), op(8, 0, 29, 39, 0, 0, 0), op(9, 7, 7, 0, 0, 0, 0),
           op(10, 3, 9, 40, 10, 20, 30), op(11, 3, 9, 40, 10, 20, 30)]
    for depth in range(6):
        head = struct.pack("<5i", depth, 39, 29, 7, 5)
        save("pixel_span", "depth%d" % depth, head + b"".join(ops))


# Times: two fractions as doubles, then four floats (a fraction, a quantum and seconds).
def time_seeds():
    save("time", "frames", struct.pack("<4d", 1, 25, 3, 30) + floats(0.5, 2.0, 25.0, 1.5))
    save("time", "negative", struct.pack("<4d", -7, 3, 2, 1) + floats(-1.0, 4.0, 30.0, -0.25))
    save("time", "large", struct.pack("<4d", 2.0 ** 40, 3, 1, 2.0 ** 30) + floats(1e6, 7.0, 0.1, 3600.0))


# Triangulator: contour count (| 8: fit the counts to the points), big-endian
# 16-bit counts, then the points as three floats each.
def triangulator_seeds():
    def polygon(flags, counts, points):
        out = bytes([len(counts) | flags]) + b"".join(struct.pack(">h", n) for n in counts)
        return out + b"".join(floats(x, y, 0.0) for x, y in points)

    square = [(0, 0), (10, 0), (10, 10), (0, 10)]
    hole = [(3, 3), (3, 7), (7, 7), (7, 3)]
    save("triangulator", "square", polygon(0, [4], square))
    save("triangulator", "square_hole", polygon(0, [4, 4], square + hole))
    ell = [(0, 0), (20, 0), (20, 5), (5, 5), (5, 20), (0, 20)]
    save("triangulator", "concave_fit", polygon(8, [6], ell))
    star = []
    for k in range(10):
        r = 10 if k % 2 == 0 else 4
        star.append((r * math.cos(k * math.pi / 5), r * math.sin(k * math.pi / 5)))
    two = [(30 + x, y) for x, y in square]
    save("triangulator", "star_and_square", polygon(0, [10, 4], star + two))


# Field texts: length unit, time mode, colour mode, frame rate, then the text.
def value_fields_seeds():
    cases = [
        ("real", (0, 0, 0, 25), b"12.5"),
        ("unit", (3, 1, 2, 30), b"2.5 cm"),
        ("timecode", (1, 2, 1, 25), b"0:01:02:03"),
        ("frames", (2, 3, 3, 30), b"-48"),
        ("percent", (4, 0, 5, 24), b"75 %"),
        ("exponent", (5, 1, 6, 0), b"1e3"),
        ("seconds", (6, 1, 4, 60), b"1:30.5"),
    ]
    for name, head, text in cases:
        save("value_fields", name, bytes(head) + text)


def shader_reference_seeds():
    save("shader_reference", "channel", b"SHADER2D 5802\n")
    save("shader_reference", "volume", b"shader3d_8800\r\n")
    save("shader_reference", "channel_tab", b"Shader2D\t5817")
    save("shader_reference", "volume_unknown", b"SHADER3D-9999")


if __name__ == "__main__":
    boolean_seeds()
    index_selection_seeds()
    pixel_span_seeds()
    time_seeds()
    triangulator_seeds()
    value_fields_seeds()
    shader_reference_seeds()
