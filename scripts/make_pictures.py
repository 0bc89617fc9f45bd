#!/usr/bin/env python3
"""Draws the program's built-in pictures.

Usage: scripts/make_pictures.py [OUTPUT_FOLDER]
       scripts/make_pictures.py --icons OUTPUT_FOLDER

BMP pictures are written here (4 bits, RLE4 where the table says so); JPEG
pictures are drawn here as PPM and encoded with cjpeg (libjpeg-turbo-progs).
The first form draws the pictures committed in resources/pictures/. The second
is a build step: it renders the icon drawings of resources/icons/ with
rsvg-convert (librsvg2-bin) into the icon strip (237) and the type icon sheet
with the logo (238).
"""
import html
import math
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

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

    def overlay(self, inks):
        """Sets the inked pixels of a same-sized grid (None where nothing is drawn)."""
        for y, row in enumerate(inks):
            for x, value in enumerate(row):
                if value is not None:
                    self.rows[y][x] = value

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


# --- Icons drawn from SVG ---

SVG_NS = "http://www.w3.org/2000/svg"
ET.register_namespace("", SVG_NS)
ICON_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
# Root attributes that place an icon; the rest (stroke, fill, ...) pass to its group.
PLACEMENT_ATTRIBUTES = {"width", "height", "viewBox", "version"}


def icon_path(folder, name):
    return os.path.join(ICON_ROOT, folder, name + ".svg")


def nested_icon(folder, name, x, y, size):
    """The icon's drawing as an <svg> element placed at x, y and scaled to size."""
    path = icon_path(folder, name)
    root = ET.parse(path).getroot()
    if root.tag != "{%s}svg" % SVG_NS or not root.get("viewBox"):
        sys.exit(f"{path}: not an SVG drawing with a viewBox")
    style = "".join(f' {key}="{html.escape(value)}"' for key, value in root.attrib.items()
                    if key not in PLACEMENT_ATTRIBUTES)
    body = "".join(ET.tostring(child, encoding="unicode") for child in root)
    return (f'<svg x="{x}" y="{y}" width="{size}" height="{size}" '
            f'viewBox="{root.get("viewBox")}" overflow="hidden"><g{style}>{body}</g></svg>')


def read_png(data):
    """RGBA rows of an 8-bit, non-interlaced RGBA PNG (what rsvg-convert writes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("rsvg-convert wrote no PNG")
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, color_type, _, _, interlace = header
    if depth != 8 or color_type != 6 or interlace:
        sys.exit("unexpected PNG layout from rsvg-convert")
    raw, stride = zlib.decompress(bytes(idat)), width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        unfilter(kind, row, previous)
        rows.append(row)
        previous = row
    return width, height, rows


def unfilter(kind, row, up):
    if kind == 1:
        for i in range(4, len(row)):
            row[i] = (row[i] + row[i - 4]) & 255
    elif kind == 2:
        for i in range(len(row)):
            row[i] = (row[i] + up[i]) & 255
    elif kind == 3:
        for i in range(len(row)):
            left = row[i - 4] if i >= 4 else 0
            row[i] = (row[i] + (left + up[i]) // 2) & 255
    elif kind == 4:
        for i in range(len(row)):
            a = row[i - 4] if i >= 4 else 0
            b, c = up[i], up[i - 4] if i >= 4 else 0
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255


NEAREST_VGA = {}


def nearest_vga(r, g, b):
    key = (r, g, b)
    if key not in NEAREST_VGA:
        NEAREST_VGA[key] = min(range(16), key=lambda i: sum((c - v) ** 2 for c, v in zip(key, VGA[i])))
    return NEAREST_VGA[key]


def render_icons(places, width, height):
    """Draws every icon into one sheet with a single rsvg-convert run and answers
    the inked pixels as standard-colour indices. Pixels at least half covered
    take the nearest standard colour, so strokes stay crisp in 16 colours."""
    parts = [f'<svg xmlns="{SVG_NS}" width="{width}" height="{height}">']
    parts += [nested_icon(*place) for place in places]
    parts.append("</svg>")
    png = subprocess.run(["rsvg-convert", "--format=png"], input="".join(parts).encode(),
                         stdout=subprocess.PIPE, check=True).stdout
    w, h, rows = read_png(png)
    if (w, h) != (width, height):
        sys.exit(f"rsvg-convert drew {w} x {h} instead of {width} x {height}")
    inks = []
    for row in rows:
        inks.append([nearest_vga(row[i], row[i + 1], row[i + 2]) if row[i + 3] >= 128 else None
                     for i in range(0, len(row), 4)])
    return inks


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

# The icon strip: 111 palette pictures in the palette's order, each drawn from
# resources/icons/palette/<name>.svg. The entries 55, 57 and 59 are the released
# (locked) looks of the axis icons before them.
PALETTE_ICONS = [
    "new_file", "open_file", "import_file", "revert", "close_file", "save_file",
    "save_file_as", "make_project", "preferences", "save_preferences", "save_preferences_as",
    "render_settings", "palette_settings", "undo", "redo", "cut", "copy", "paste", "delete",
    "select_all", "deselect_all", "select_area", "view_front", "view_top", "view_side",
    "view_3d", "view_four", "view_menu", "display_menu", "camera_attach",
    "camera_detach", "render_view", "render_object", "render_region", "render_external",
    "render_batch", "redraw", "null_object", "objects_2d", "objects_3d", "objects_more",
    "empty_spline", "splines", "spline_objects", "nurbs", "particles", "scene_objects",
    "bone", "ffd", "move", "scale", "rotate", "zoom", "select_element",
    "axis_x", "axis_x_locked", "axis_y", "axis_y_locked", "axis_z", "axis_z_locked",
    "world_coordinates", "object_coordinates", "path_tool", "triangle_tool", "ik_tool",
    "camera_tool", "edges_tool", "magnet_tool", "object_tool", "object_axis_tool",
    "points_tool", "texture_tool", "texture_axis_tool", "quadrangles_tool", "walkthrough_tool",
    "model_tool", "animation_menu", "structure_menu", "arrange_along_spline",
    "align_to_object", "align_to_point", "mirror", "transfer", "centre", "boole",
    "duplicate", "crumple", "subdivide", "deform", "wrap", "randomise", "magnet_settings",
    "texture_to_object", "texture_to_image", "texture_to_region", "texture_axis_to_object",
    "texture_axis_to_world", "texture_to_view", "texture_mirror_horizontal",
    "texture_mirror_vertical", "generate_uv", "coordinate_manager", "material_manager",
    "object_manager", "structure_manager", "time_manager", "time_line", "space_control",
    "time_control", "browser", "console",
]
STRIP_COLUMNS, STRIP_CELL_WIDTH, STRIP_CELL_HEIGHT = 20, 30, 36
STRIP_ICON = 29
# The drawing area inside the two-pixel button frame.
STRIP_INSET, STRIP_DRAWING = 2, 25


def icon_strip(inks):
    strip = Picture(640, 400, SILVER)
    for p in range(len(PALETTE_ICONS)):
        x, y = p % STRIP_COLUMNS * STRIP_CELL_WIDTH, p // STRIP_COLUMNS * STRIP_CELL_HEIGHT
        strip.bevel(x, y, x + STRIP_ICON - 1, y + STRIP_ICON - 1, WHITE, GREY)
        strip.bevel(x + 1, y + 1, x + STRIP_ICON - 2, y + STRIP_ICON - 2, SILVER, GREY)
    strip.overlay(inks)
    # The pressed-button frame.
    strip.bevel(0, 324, 28, 352, BLACK, WHITE)
    strip.bevel(1, 325, 27, 351, GREY, SILVER)
    return strip


def strip_places():
    for p, name in enumerate(PALETTE_ICONS):
        x, y = p % STRIP_COLUMNS * STRIP_CELL_WIDTH, p // STRIP_COLUMNS * STRIP_CELL_HEIGHT
        yield ("palette", name, x + STRIP_INSET, y + STRIP_INSET, STRIP_DRAWING)


# The type icons: 23 x 23 cells on the two top rows of the application's icon
# sheet (picture 238), keyed by their fixed (left, top), each drawn from
# resources/icons/types/<name>.svg.
TYPE_CELL = 23
TYPE_ICONS = {
    (0, 0): "uv_tag", (23, 0): "anchor_tag", (46, 0): "light", (69, 0): "spline",
    (115, 0): "polygon_object", (184, 0): "camera", (207, 0): "texture_flat",
    (230, 0): "smoothing_tag", (253, 0): "display_tag", (276, 0): "kinematic_tag",
    (299, 0): "floor", (322, 0): "sky", (345, 0): "sphere", (368, 0): "environment",
    (391, 0): "texture_cylindrical", (414, 0): "texture_spherical", (437, 0): "loft",
    (460, 0): "ffd", (483, 0): "emitter", (506, 0): "deflector", (529, 0): "gravity",
    (552, 0): "particle_rotation", (575, 0): "wind", (598, 0): "friction",
    (621, 0): "turbulence", (644, 0): "protection_tag", (667, 0): "extrude",
    (690, 0): "lathe", (713, 0): "sweep", (736, 0): "bone",
    (23, 23): "attractor", (46, 23): "motion_blur_tag", (69, 23): "shadow_tag",
    (92, 23): "uvw_tag", (115, 23): "bezier", (138, 23): "foreground",
    (161, 23): "background", (184, 23): "texture_cubic", (207, 23): "texture_spatial",
    (230, 23): "texture_frontal", (253, 23): "texture_uv", (276, 23): "url_tag",
    (299, 23): "activation_tag", (322, 23): "destructor",
}
SHEET_ROWS = 2 * TYPE_CELL


def type_places():
    for (left, top), name in TYPE_ICONS.items():
        yield ("types", name, left, top, TYPE_CELL)


def logo(inks):
    picture = Picture(800, 100, NAVY)
    picture.rect(0, 0, 799, SHEET_ROWS - 1, SILVER)
    picture.overlay(inks)
    for x in range(800):
        band = BLUE if (x * 7 // 800) % 2 == 0 else NAVY
        picture.rect(x, 93, x, 99, band)
    picture.text(40 + 4, 50 + 4, "VORLAN", BLACK, scale=5)
    picture.text(40, 50, "VORLAN", WHITE, scale=5)
    picture.text(410, 70, "3D MODELLING ANIMATION RENDERING", CYAN, scale=2)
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


def write_icon_pictures(out):
    os.makedirs(out, exist_ok=True)
    strip = icon_strip(render_icons(list(strip_places()), 640, 400))
    write_bmp(os.path.join(out, "237.bmp"), strip, True)
    sheet = render_icons(list(type_places()), 800, SHEET_ROWS)
    write_bmp(os.path.join(out, "238.bmp"), logo(sheet + [[None] * 800] * (100 - SHEET_ROWS)), False)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--icons":
        write_icon_pictures(sys.argv[2])
        return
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
