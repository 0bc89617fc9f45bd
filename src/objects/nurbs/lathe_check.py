#!/usr/bin/env python3
"""Independent check of a lathe's polygon form.

Reads a file of lines: "angle m rows perRow closedAcross", then rows x perRow
lines "x y z u" (the form's points and UV u in point order). Rotates the row-0
points by theta_j = j * angle / m about y, measures row 0 by arc length, and
prints the largest point and u deviations.
"""
import math
import sys


def main():
    with open(sys.argv[1]) as f:
        head = f.readline().split()
        angle, m = float(head[0]), int(head[1])
        rows, per_row, closed = int(head[2]), int(head[3]), int(head[4])
        data = [list(map(float, line.split())) for line in f if line.strip()]
    row0 = data[:per_row]
    point_error = 0.0
    for j in range(rows):
        t = j * angle / m
        c, s = math.cos(t), math.sin(t)
        for i, (x, y, z, _) in enumerate(row0):
            want = (x * c - z * s, y, x * s + z * c)
            got = data[j * per_row + i][:3]
            point_error = max(point_error, max(abs(a - b) for a, b in zip(want, got)))
    steps = [math.dist(row0[i][:3], row0[(i + 1) % per_row][:3]) for i in range(per_row)]
    length = sum(steps if closed else steps[:-1]) or 1.0
    u_error = 0.0
    for j in range(rows):
        along = 0.0
        for i in range(per_row):
            u_error = max(u_error, abs(along / length - data[j * per_row + i][3]))
            along += steps[i]
    print(f"{point_error:.9g} {u_error:.9g}")


main()
