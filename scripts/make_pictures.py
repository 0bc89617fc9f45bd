#!/usr/bin/env python3
"""Draws the program's built-in pictures into resources/pictures/.

Usage: scripts/make_pictures.py [OUTPUT_FOLDER]

BMP pictures are written here (4 bits, RLE4 where the table says so); JPEG
pictures are drawn here as PPM and encoded with cjpeg (libjpeg-turbo-progs).
The results are committed, so the build never runs this script.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

# The sixteen standard colours of 4-bit pictures.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)

# A 5 x 7 pixel font: each glyph is seven rows of five columns.
FONT = {
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...#####.#...##...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "####.#...##...##...##...##...#####.",
    "E": "######....####.#....#....#....#####", "F": "######....####.#....#....#....#....",
    "G": ".###.#...##....#.####...##...#.####", "H": "#...##...#######...##...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....##..#..##...",
    "K": "#...##..#.#.#..##...#.#..#..#.#...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##...##...##...##...#", "N": "#...###..##.#.##..###...##...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".####.#....#.....###.....#....####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...##...#.#.#...#..",
    "W": "#...##...##...##.#.##.#.##.#..#.#..", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
    "0": ".###.#...##..###.#.###..##...#.###.", "1": "..#...##....#....#....#....#...###.",
    "2": ".###.#...#....#...#...#...#...#####", "3": "#####...#...#.....#.....##...#.###.",
    "4": "...#...##..#.#.#..#.#####...#....#.", "5": "#####.....####.....#....##...#.###.",
    "6": "..##..#...#....####.#...##...#.###.", "7": "#####....#...#...#...#....#....#...",
    "8": ".###.#...##...#.###.#...##...#.###.", "9": ".###.#...##...#.####....#...#..##..",
    "-": "................###................", " ": "." * 35, "/": "....#....#...#...#...#...#....#....",
    "+": "......#....#..#####..#....#........", ".": "." * 30 + "..#..",
}


class Picture:
    """A picture of palette indices (BMP) or RGB triples (JPEG), top row first."""

    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def set(self, x, y, value):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = value

    def rect(self, x1, y1, x2, y2, value):
        for y in range(max(y1, 0), min(y2, self.height - 1) + 1):
            for x in range(max(x1, 0), min(x2, self.width - 1) + 1):
                self.rows[y][x] = value

    def text(self, x, y, text, value, scale=1):
        for ch in text.upper():
            glyph = FONT.get(ch, FONT[" "]).ljust(35, ".")
            for gy in range(7):
                for gx in range(5):
                    if glyph[gy * 5 + gx] == "#":
                        self.rect(x + gx * scale, y + gy * scale,
                                  x + gx * scale + scale - 1, y + gy * scale + scale - 1, value)
            x += 6 * scale

    def bevel(self, x1, y1, x2, y2, light, dark):
        for x in range(x1, x2 + 1):
            self.set(x, y1, light)
            self.set(x, y2, dark)
        for y in range(y1, y2 + 1):
            self.set(x1, y, light)
            self.set(x2, y, dark)


def text_width(text, scale=1):
    return (6 * len(text) - 1) * scale


# --- BMP ---

def rle4(rows):
    """Encoded runs only: always valid, and short for drawings with flat areas."""
    out = bytearray()
    for row in rows:
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and row[x + run] == row[x] and run < 255:
                run += 1
            out += bytes((run, row[x] << 4 | row[x]))
            x += run
        out += b"\0\0"
    out += b"\0\1"
    return bytes(out)


def write_bmp(path, picture, compress):
    stored = list(reversed(picture.rows))  # bottom row first
    if compress:
        data = rle4(stored)
    else:
        row_bytes = (picture.width * 4 + 31) // 32 * 4
        data = bytearray()
        for row in stored:
            packed = bytearray(row_bytes)
            for x, v in enumerate(row):
                packed[x // 2] |= v << 4 if x % 2 == 0 else v
            data += packed
        data = bytes(data)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, picture.width, picture.height, 1, 4,
                       2 if compress else 0, len(data), 2835, 2835, 16, 16)
    head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + palette + data)


# --- JPEG ---

def write_jpeg(path, picture):
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
        f.write(b"P6\n%d %d\n255\n" % (picture.width, picture.height))
        for row in picture.rows:
            f.write(bytes(c for pixel in row for c in pixel))
        ppm = f.name
    try:
        subprocess.run(["cjpeg", "-quality", "90", "-baseline", "-outfile", path, ppm], check=True)
    finally:
        os.remove(ppm)


def clamp(v):
    return max(0, min(255, int(v)))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def checker(picture, size, a, b):
    for y in range(picture.height):
        for x in range(picture.width):
            picture.rows[y][x] = a if (x // size + y // size) % 2 == 0 else b


def sphere(picture, cx, cy, radius, color, shine=0.6):
    light = (-0.45, -0.55, 0.7)
    norm = math.sqrt(sum(c * c for c in light))
    light = tuple(c / norm for c in light)
    for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
        for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
            dx, dy = (x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius
            d2 = dx * dx + dy * dy
            if d2 > 1 or not (0 <= x < picture.width and 0 <= y < picture.height):
                continue
            dz = math.sqrt(1 - d2)
            lambert = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
            # Reflection of the light about the normal, seen from the front.
            r_z = 2 * lambert * dz - light[2]
            highlight = max(0.0, r_z) ** 24 * shine
            shade = 0.18 + 0.82 * lambert
            picture.rows[y][x] = tuple(clamp(c * shade + 255 * highlight) for c in color)


def gradient(picture, top, bottom):
    for y in range(picture.height):
        c = mix(top, bottom, y / max(1, picture.height - 1))
        picture.rows[y] = [c] * picture.width


# --- The pictures ---

# The icon strip: 111 palette icons by command, in the palette's order.
ICON_LABELS = [
    "NEW", "OPN", "IMP", "REV", "CLS", "SAV", "SAS", "PRJ", "PRF", "SPF", "SPA", "RST",
    "PST", "UND", "RED", "CUT", "CPY", "PAS", "DEL", "ALL", "NON", "SEL", "XY", "XZ",
    "ZY", "3D", "4T", "VW", "DSP", "CAM", "DET", "RED", "RAO", "RRG", "REX", "BAT",
    "DRW", "EMP", "2D", "3D", "SPC", "SPL", "SPO", "SPL", "NRB", "PRT", "SCN", "BON",
    "FFD", "MOV", "SCL", "ROT", "ZOM", "ELM", "X", "", "Y", "", "Z", "", "WLD", "OBJ",
    "ANP", "TRI", "IK", "CAM", "EDG", "MAG", "OBJ", "OAX", "PTS", "TEX", "TAX", "QUA",
    "WLK", "MOD", "ANI", "STR", "ARR", "ALZ", "ALP", "MIR", "TRF", "CEN", "BOO", "DUP",
    "CRU", "SUB", "DEF", "WRP", "RND", "MGS", "ATO", "ATI", "ATR", "TAO", "TAW", "TAV",
    "MTH", "MTV", "UV", "CRD", "MAT", "OBM", "STM", "TIM", "TLN", "SPC", "TCT", "BRW",
    "CON",
]
ICON_MARKS = [RED, GREEN, BLUE, YELLOW, MAGENTA, CYAN, DARK_RED, TEAL, NAVY, OLIVE, PURPLE]


def icon_strip():
    strip = Picture(640, 400, SILVER)
    for p, label in enumerate(ICON_LABELS):
        x, y = p % 20 * 30, p // 20 * 36
        strip.rect(x, y, x + 28, y + 28, SILVER)
        strip.bevel(x, y, x + 28, y + 28, WHITE, GREY)
        strip.bevel(x + 1, y + 1, x + 27, y + 27, SILVER, GREY)
        if label:
            strip.rect(x + 4, y + 4, x + 24, y + 7, ICON_MARKS[p % len(ICON_MARKS)])
            strip.text(x + 15 - text_width(label) // 2, y + 12, label, BLACK)
    # The pressed-button frame.
    strip.bevel(0, 324, 28, 352, BLACK, WHITE)
    strip.bevel(1, 325, 27, 351, GREY, SILVER)
    return strip


# The type icons: 23 x 23 cells on the two top rows of the application's icon
# sheet (picture 238), keyed by their fixed (left, top). Tags are teal, objects
# navy, generators and deformers purple, particle modifiers dark red.
ICON_CELLS = {
    (0, 0): ("UV", TEAL), (23, 0): ("ANC", TEAL), (46, 0): ("LGT", NAVY),
    (69, 0): ("SPL", NAVY), (115, 0): ("POL", NAVY), (184, 0): ("CAM", NAVY),
    (207, 0): ("TXF", TEAL), (230, 0): ("SMO", TEAL), (253, 0): ("DSP", TEAL),
    (276, 0): ("IK", TEAL), (299, 0): ("FLR", NAVY), (322, 0): ("SKY", NAVY),
    (345, 0): ("SPH", NAVY), (368, 0): ("ENV", NAVY), (391, 0): ("TXC", TEAL),
    (414, 0): ("TXS", TEAL), (437, 0): ("LFT", PURPLE), (460, 0): ("FFD", PURPLE),
    (483, 0): ("EMI", DARK_RED), (506, 0): ("DEF", DARK_RED), (529, 0): ("GRV", DARK_RED),
    (552, 0): ("ROT", DARK_RED), (575, 0): ("WND", DARK_RED), (598, 0): ("FRC", DARK_RED),
    (621, 0): ("TRB", DARK_RED), (644, 0): ("PRT", TEAL), (667, 0): ("EXT", PURPLE),
    (690, 0): ("LAT", PURPLE), (713, 0): ("SWP", PURPLE), (736, 0): ("BON", PURPLE),
    (23, 23): ("ATT", DARK_RED), (46, 23): ("MB", TEAL), (69, 23): ("SHD", TEAL),
    (92, 23): ("UVW", TEAL), (115, 23): ("BEZ", PURPLE), (138, 23): ("FG", NAVY),
    (161, 23): ("BG", NAVY), (184, 23): ("TXB", TEAL), (207, 23): ("TXP", TEAL),
    (230, 23): ("TXR", TEAL), (253, 23): ("TXU", TEAL), (276, 23): ("URL", TEAL),
    (299, 23): ("ACT", TEAL), (322, 23): ("DST", DARK_RED),
}


def logo():
    picture = Picture(800, 100, NAVY)
    for (left, top), (label, color) in ICON_CELLS.items():
        picture.rect(left, top, left + 22, top + 22, color)
        picture.bevel(left, top, left + 22, top + 22, WHITE, BLACK)
        picture.text(left + 12 - text_width(label) // 2, top + 8, label, WHITE)
    for x in range(800):
        band = BLUE if (x * 7 // 800) % 2 == 0 else NAVY
        picture.rect(x, 93, x, 99, band)
    picture.text(40 + 4, 50 + 4, "VORLAN", BLACK, scale=5)
    picture.text(40, 50, "VORLAN", WHITE, scale=5)
    picture.text(420, 70, "3D MODELLING ANIMATION RENDERING", CYAN, scale=2)
    return picture


def texture_checker():
    picture = Picture(64, 64, WHITE)
    for y in range(64):
        for x in range(64):
            picture.rows[y][x] = SILVER if (x // 8 + y // 8) % 2 else WHITE
    for i in range(64):
        picture.set(i, i, RED)
        picture.set(63 - i, i, BLUE)
    return picture


def small_mark(width, height, shape):
    picture = Picture(width, height, SILVER)
    cx, cy = width // 2, height // 2
    if shape == "right":
        for i in range(4):
            picture.rect(cx - 2 + i, cy - 3 + i, cx - 2 + i, cy + 3 - i, BLACK)
    elif shape == "down":
        for i in range(4):
            picture.rect(cx - 3 + i, cy - 2 + i, cx + 3 - i, cy - 2 + i, BLACK)
    elif shape in ("plus", "minus"):
        picture.rect(0, 0, width - 1, height - 1, WHITE)
        picture.bevel(0, 0, width - 1, height - 1, GREY, GREY)
        picture.rect(2, cy, width - 3, cy, BLACK)
        if shape == "plus":
            picture.rect(cx, 2, cx, height - 3, BLACK)
    elif shape in ("up", "downarrow"):
        for i in range(3):
            row = cy - 2 + i if shape == "up" else cy + 2 - i
            picture.rect(cx - 1 - i, row, cx + i, row, BLACK)
    return picture


MATERIAL_COLORS = [
    (200, 40, 40), (40, 160, 60), (50, 80, 200), (220, 190, 60), (200, 200, 200),
    (140, 60, 160), (60, 180, 180), (230, 120, 40), (120, 80, 50), (90, 90, 90),
    (240, 160, 180), (40, 40, 60), (170, 210, 90), (250, 250, 230),
    (180, 30, 90), (30, 110, 110), (210, 170, 120),
]


def material_preview(width, height, color, square):
    picture = Picture(width, height, (0, 0, 0))
    checker(picture, square, (70, 70, 70), (110, 110, 110))
    sphere(picture, width / 2, height / 2, min(width, height) * 0.42, color)
    return picture


def splash(width, height):
    picture = Picture(width, height, (0, 0, 0))
    gradient(picture, (30, 60, 140), (200, 220, 250))
    floor = int(height * 0.68)
    for y in range(floor, height):
        for x in range(width):
            picture.rows[y][x] = (60, 60, 70) if (x // 24 + (y - floor) // 12) % 2 else (150, 150, 160)
    sphere(picture, width * 0.32, floor - height * 0.16, height * 0.16, (220, 60, 40))
    sphere(picture, width * 0.68, floor - height * 0.11, height * 0.11, (60, 160, 220))
    picture.text(width // 2 - text_width("VORLAN", 4) // 2, height // 10, "VORLAN", (255, 255, 255), 4)
    return picture


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pictures")
    os.makedirs(out, exist_ok=True)

    def bmp(ident, picture, compress=False):
        write_bmp(os.path.join(out, f"{ident}.bmp"), picture, compress)

    def jpg(ident, picture):
        write_jpeg(os.path.join(out, f"{ident}.jpg"), picture)

    bmp(192, texture_checker(), compress=True)
    bmp(230, small_mark(9, 9, "right"))
    bmp(231, small_mark(9, 9, "down"))
    bmp(232, small_mark(11, 11, "plus"))
    bmp(233, small_mark(11, 11, "minus"))
    bmp(237, icon_strip(), compress=True)
    bmp(238, logo())
    bmp(251, small_mark(6, 13, "up"))
    bmp(252, small_mark(6, 13, "downarrow"))

    previews = list(range(163, 177)) + [319, 320, 321]
    for ident, color in zip(previews, MATERIAL_COLORS):
        jpg(ident, material_preview(120, 90, color, 10))
    jpg(179, splash(359, 331))
    background = Picture(150, 112, (0, 0, 0))
    checker(background, 14, (80, 80, 80), (160, 160, 160))
    jpg(191, background)
    jpg(248, material_preview(138, 104, (200, 200, 200), 13))
    jpg(322, material_preview(138, 104, (90, 140, 210), 13))
    jpg(318, splash(274, 366))


if __name__ == "__main__":
    main()
