#!/usr/bin/env python3
"""Rescaled key times computed independently with exact fractions.

Reads lines "t o f fps" (key frame, origin frame, factor as printed from a
float32, frames per second) and prints the rescaled key time as "num den":
the factor is first taken as a float32 and rounded to milliseconds, then
floor(((t - o) x f + o) x fps) / fps.
"""
import math
import struct
import sys
from fractions import Fraction


def as_float32(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def main():
    for line in sys.stdin:
        t_frame, o_frame, factor, fps = line.split()
        fps = int(fps)
        f = Fraction(math.floor(as_float32(factor) * 1000 + 0.5), 1000)
        t = Fraction(int(t_frame), fps)
        o = Fraction(int(o_frame), fps)
        scaled = Fraction(math.floor(((t - o) * f + o) * fps), fps)
        print(scaled.numerator, scaled.denominator)


if __name__ == "__main__":
    main()
