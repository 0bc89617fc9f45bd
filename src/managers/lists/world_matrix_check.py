#!/usr/bin/env python3
"""World matrices of objects computed independently with numpy.

Each input line is one object: its local matrices from the root down, each as
twelve numbers (offset, then the x, y and z axes), separated by "|". Prints the
product of the chain, root first, as twelve numbers on one line.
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
        world = np.identity(4)
        for part in line.split("|"):
            world = world @ as_4x4([float(v) for v in part.split()])
        out = [world[:3, 3], world[:3, 0], world[:3, 1], world[:3, 2]]
        print(" ".join("%.9g" % v for column in out for v in column))


if __name__ == "__main__":
    main()
