#!/usr/bin/env python3
"""Products of 4x3 matrices applied to points, computed independently with numpy.

Each input line is "factors > points": factors are separated by "|", each
twelve numbers (offset, then the x, y and z axes), prefixed by "inv" to take
the inverse. The product applies the rightmost factor first. Points are three
numbers each. Prints the transformed points of each line on one line.
"""
import sys

import numpy as np


def as_4x4(numbers):
    offset, x, y, z = (numbers[i:i + 3] for i in range(0, 12, 3))
    m = np.identity(4)
    m[:3, 0], m[:3, 1], m[:3, 2], m[:3, 3] = x, y, z, offset
    return m


def main():
    for line in sys.stdin:
        factors, points = line.split(">")
        product = np.identity(4)
        for part in factors.split("|"):
            words = part.split()
            invert = words[0] == "inv"
            m = as_4x4([float(v) for v in (words[1:] if invert else words)])
            product = product @ (np.linalg.inv(m) if invert else m)
        values = [float(v) for v in points.split()]
        out = []
        for i in range(0, len(values), 3):
            p = product @ np.array(values[i:i + 3] + [1.0])
            out.extend(p[:3])
        print(" ".join("%.9g" % v for v in out))


if __name__ == "__main__":
    main()
