#!/usr/bin/env python3
"""Compiles the string table and the cursor pictures into one C++ source file,
or the built-in pictures into another.

Usage: gen_resources.py OUTPUT.cpp STRINGS.txt [CURSOR.txt ...]
       gen_resources.py --pictures OUTPUT.cpp [PICTURE.bmp|PICTURE.jpg ...]
A cursor or picture file is named after its resource id (376.txt, 237.bmp).
"""
import os
import sys


def fail(where, message):
    sys.exit(f"{where}: {message}")


def c_literal(data: bytes) -> str:
    # Octal escapes never swallow a following digit the way \x escapes swallow hex.
    out = []
    for b in data:
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F and b != 0x3F:  # '?' avoids trigraphs
            out.append(chr(b))
        else:
            out.append(f"\\{b:03o}")
    return '"' + "".join(out) + '"'


def read_strings(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            head, sep, text = line.lstrip().partition("\t")
            if not sep:
                head, sep, text = line.lstrip().partition(" ")
            text = text.lstrip(" \t")
            where = f"{path}:{number}"
            try:
                ident = int(head)
            except ValueError:
                fail(where, f"no id in {line!r}")
            if ident in entries:
                fail(where, f"id {ident} given twice")
            try:
                data = text.encode("cp1252")
            except UnicodeEncodeError:
                fail(where, "character outside Windows-1252")
            if len(data) > 255:
                fail(where, "text longer than 255 characters")
            entries[ident] = data
    return entries


def read_cursor(path):
    where = path
    ident = int(os.path.splitext(os.path.basename(path))[0])
    hot = None
    rows = []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("hot "):
                hot = tuple(int(v) for v in line.split()[1:3])
            else:
                rows.append(line)
    if hot is None or not rows:
        fail(where, "needs a hot line and picture rows")
    width = len(rows[0])
    if any(len(r) != width for r in rows) or any(c not in "#-." for r in rows for c in r):
        fail(where, "rows must be equally long and use only '#', '-' and '.'")
    stride = (width + 7) // 8
    bits, mask = [], []
    for r in rows:
        b = [0] * stride
        m = [0] * stride
        for x, c in enumerate(r):
            bit = 0x80 >> (x % 8)
            if c != ".":
                m[x // 8] |= bit
            if c == "#":
                b[x // 8] |= bit
        bits += b
        mask += m
    return ident, width, len(rows), hot, bits, mask


def write_if_changed(out_path, text):
    # Leave an unchanged file alone so nothing rebuilds needlessly.
    if os.path.exists(out_path):
        with open(out_path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


def write_pictures(out_path, paths):
    pictures = {}
    for path in paths:
        ident = int(os.path.splitext(os.path.basename(path))[0])
        if ident in pictures:
            fail(path, f"picture id {ident} given twice")
        with open(path, "rb") as f:
            pictures[ident] = f.read()
    lines = [
        "// Generated from resources/pictures/ by gen_resources.py; do not edit.",
        '#include "platform/bitmaps/builtin_picture.h"',
        "",
        "namespace vorlan {",
        "",
    ]
    for ident in sorted(pictures):
        data = pictures[ident]
        lines.append(f"static const uint8_t kPicture{ident}[{len(data)}] = {{")
        for start in range(0, len(data), 24):
            lines.append("    " + ",".join(str(b) for b in data[start:start + 24]) + ",")
        lines.append("};")
    lines.append("const BuiltinPicture kBuiltinPictures[] = {")
    for ident in sorted(pictures):
        lines.append(f"    {{{ident}, kPicture{ident}, {len(pictures[ident])}}},")
    if not pictures:
        lines.append("    {0, nullptr, 0},")
    lines += ["};", f"const int32_t kBuiltinPictureCount = {len(pictures)};", "",
              "}  // namespace vorlan", ""]
    write_if_changed(out_path, "\n".join(lines))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--pictures":
        write_pictures(sys.argv[2], sys.argv[3:])
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_path, strings_path = sys.argv[1], sys.argv[2]
    strings = read_strings(strings_path)
    cursors = sorted(read_cursor(p) for p in sys.argv[3:])
    lines = [
        "// Generated from resources/ by gen_resources.py; do not edit.",
        '#include "platform/os/resource_data.h"',
        "",
        "namespace vorlan {",
        "",
        "const StringTableEntry kStringTable[] = {",
    ]
    for ident in sorted(strings):
        lines.append(f"    {{{ident}, {c_literal(strings[ident])}}},")
    if not strings:
        lines.append("    {0, nullptr},")
    lines += ["};", f"const int32_t kStringTableCount = {len(strings)};", ""]
    for ident, _, _, _, bits, mask in cursors:
        for name, data in (("Bits", bits), ("Mask", mask)):
            values = ", ".join(f"0x{v:02X}" for v in data)
            lines.append(f"static const uint8_t kCursor{ident}{name}[] = {{{values}}};")
    lines.append("const CursorPicture kCursorPictures[] = {")
    for ident, width, height, hot, _, _ in cursors:
        lines.append(f"    {{{ident}, {width}, {height}, {hot[0]}, {hot[1]}, "
                     f"kCursor{ident}Bits, kCursor{ident}Mask}},")
    if not cursors:
        lines.append("    {0, 0, 0, 0, 0, nullptr, nullptr},")
    lines += ["};", f"const int32_t kCursorPictureCount = {len(cursors)};", "",
              "}  // namespace vorlan", ""]
    write_if_changed(out_path, "\n".join(lines))


if __name__ == "__main__":
    main()
