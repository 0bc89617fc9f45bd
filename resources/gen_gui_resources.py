#!/usr/bin/env python3
"""Compiles dialog templates, menus and accelerator tables into one C++ source.

Usage: gen_gui_resources.py OUTPUT.cpp [--ids=OUTPUT.h] [--commands=OUTPUT.h] FILE.txt ...
A file may hold any number of "dialog", "menu" and "accelerators" blocks.

Dialog template (sizes in dialog units: x in quarters, y in eighths of the
dialog font's average character):
    dialog <id> "<title>" [font=<points>] [size=<w>,<h>] [menu=<id>] [name=<Scope>]
    row
    <kind> <id or -> ["<text>"] [w=<n>] [h=<n>] [at=<x>,<y>] [group] [default] [vertical]
           [name=<Name>]
The text follows the id for buttons, check boxes, radio buttons, static and
hidden texts and group boxes, and only for them.
    end
Controls flow left to right in their row; the k-th control of every row shares
column k, whose width is the widest of them (a control alone in its row only
widens the dialog). "at" places a control outside the
flow. Hidden texts take no place. An id "-" is a static text without id.

Names: a control with name=Name in a dialog with name=Scope becomes
    vorlan::dialog_ids::Scope::kName
in the header written with --ids (include it as "resources/dialog_ids.h"), so
the code that runs the dialog and its tests use one name for the id. Control
ids repeat across dialogs, hence the scope; the dialogs one source file runs
may share a scope, where a name must mean the same id in each. A named control
needs a named dialog. The header holds names and ids only, and is rewritten
only when they change, so layout edits rebuild nothing that includes it.

Menu:
    menu <id>
    popup "<text>" ... end       (nested popups allowed)
    item <id> "<text>" [name=<Name>]   ("\\t" separates the shortcut text)
    separator
A named item's id becomes vorlan::command_ids::kName in the header written
with --commands (include it as "resources/command_ids.h"); the code and its
tests name command ids only through it. Items of one command in several menus
share its name; one id may carry several names where a window's own menu
gives it another command (40001 is New in the main menu, New Material in the
Material Manager's), but a name always means one id.

Accelerator table:
    accelerators <id>
    [Alt+][Ctrl+][Shift+]<key> <command id> [name=<Name>]
A key's command that no menu item holds takes its name here.
"""
import os
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_resources import c_literal, write_if_changed  # noqa: E402

# Kind numbers shared with platform/gui/dialog_template.h.
CONTROL_KINDS = {
    "edit": 1, "button": 2, "check": 3, "radio": 4, "combo": 5, "static": 6,
    "slider": 7, "group": 8, "list": 9, "owner": 10, "hidden": 11,
    "multiline": 12,
}
CONTROL_FLAGS = {"group": 1, "default": 2, "vertical": 4}
# Kinds whose third word is their text.
TEXT_KINDS = {"button", "check", "radio", "static", "group", "hidden"}

MOD_ALT, MOD_CTRL, MOD_SHIFT = 1, 2, 4


class Fail(Exception):
    pass


def encode(text, where):
    text = text.replace("\\t", "\t")
    try:
        data = text.encode("cp1252")
    except UnicodeEncodeError:
        raise Fail(f"{where}: character outside Windows-1252")
    if len(data) > 255:
        raise Fail(f"{where}: text longer than 255 characters")
    return data


def number(text, where, what="number"):
    try:
        return int(text, 0)
    except ValueError:
        raise Fail(f"{where}: {what} expected, got {text!r}")


def identifier(text, where):
    if not (text[:1].isascii() and text[:1].isalpha()) or not all(
            c.isascii() and (c.isalnum() or c == "_") for c in text):
        raise Fail(f"{where}: name expected, got {text!r}")
    return text


def pair(text, where):
    parts = text.split(",")
    if len(parts) != 2:
        raise Fail(f"{where}: two numbers expected, got {text!r}")
    return number(parts[0], where), number(parts[1], where)


def virtual_key(name, where):
    upper = name.upper()
    if len(upper) == 1 and (upper.isdigit() or "A" <= upper <= "Z"):
        return ord(upper)
    if upper.startswith("F") and upper[1:].isdigit() and 1 <= int(upper[1:]) <= 24:
        return 111 + int(upper[1:])
    named = {"ESC": 27, "ESCAPE": 27, "RETURN": 13, "TAB": 9, "SPACE": 32,
             "DELETE": 46, "INSERT": 45, "HOME": 36, "END": 35, "PAGEUP": 33,
             "PAGEDOWN": 34, "LEFT": 37, "UP": 38, "RIGHT": 39, "DOWN": 40,
             "BACKSPACE": 8}
    if upper in named:
        return named[upper]
    raise Fail(f"{where}: unknown key {name!r}")


def apply_options(record, words, parsers, flags, where, what):
    """key=value options go through parsers {key: (field, parse)} into record;
    bare flags {name: bit} are or-ed into record["flags"]."""
    for option in words:
        key, _, value = option.partition("=")
        if option in flags:
            record["flags"] |= flags[option]
        elif key in parsers and value:
            field, parse = parsers[key]
            record[field] = parse(value, where)
        else:
            raise Fail(f"{where}: unknown {what} option {option!r}")


def tokens(line, where):
    lexer = shlex.shlex(line, posix=True)
    lexer.whitespace_split = True
    lexer.commenters = "#"
    try:
        return list(lexer)
    except ValueError as e:
        raise Fail(f"{where}: {e}")


class Compiler:
    def __init__(self):
        self.dialogs = {}
        self.menus = {}
        self.accels = {}
        self.names = {}  # scope -> {name: (control id, dialog id)}
        self.commands = {}  # name -> (command id, where first named)
        self.block = None  # ("dialog" | "menu" | "accelerators", record)

    def close_block(self, where):
        if self.block and self.block[0] == "menu" and self.block[1]["depth"] != 0:
            raise Fail(f"{where}: popup of menu {self.block[1]['id']} not closed with 'end'")
        self.block = None

    def line(self, words, where):
        head = words[0]
        if head == "dialog":
            self.close_block(where)
            self.start_dialog(words, where)
        elif head == "menu":
            self.close_block(where)
            ident = number(words[1] if len(words) > 1 else "", where, "menu id")
            if ident in self.menus:
                raise Fail(f"{where}: menu {ident} given twice")
            record = {"id": ident, "items": [], "depth": 0, "ids": set()}
            self.menus[ident] = record
            self.block = ("menu", record)
        elif head == "accelerators":
            self.close_block(where)
            ident = number(words[1] if len(words) > 1 else "", where, "table id")
            if ident in self.accels:
                raise Fail(f"{where}: accelerator table {ident} given twice")
            record = {"id": ident, "entries": []}
            self.accels[ident] = record
            self.block = ("accelerators", record)
        elif self.block is None:
            raise Fail(f"{where}: {head!r} outside a dialog, menu or accelerator table")
        elif self.block[0] == "dialog":
            self.dialog_line(words, where)
        elif self.block[0] == "menu":
            self.menu_line(words, where)
        else:
            self.accel_line(words, where)

    def start_dialog(self, words, where):
        if len(words) < 3:
            raise Fail(f"{where}: dialog needs an id and a title")
        ident = number(words[1], where, "dialog id")
        if not 0 < ident <= 0xFFFF:
            raise Fail(f"{where}: dialog id {ident} outside 1..65535")
        if ident in self.dialogs:
            raise Fail(f"{where}: dialog {ident} given twice")
        record = {"id": ident, "title": encode(words[2], where), "font": 8,
                  "size": (0, 0), "menu": 0, "controls": [], "row": -1,
                  "ended": False, "name": None}
        apply_options(record, words[3:], {"font": ("font", number), "size": ("size", pair),
                                          "menu": ("menu", number),
                                          "name": ("name", identifier)}, {}, where, "dialog")
        self.dialogs[ident] = record
        self.block = ("dialog", record)

    def dialog_line(self, words, where):
        record = self.block[1]
        head = words[0]
        if record["ended"]:
            raise Fail(f"{where}: {head!r} after the end of dialog {record['id']}")
        if head == "row":
            record["row"] += 1
            return
        if head == "end":
            record["ended"] = True
            return
        if head not in CONTROL_KINDS:
            raise Fail(f"{where}: unknown control kind {head!r}")
        kind = CONTROL_KINDS[head]
        if len(words) < 2:
            raise Fail(f"{where}: {head} needs an id")
        if words[1] == "-":
            if head != "static":
                raise Fail(f"{where}: only a static text may go without id")
            ident = -1
        else:
            ident = number(words[1], where, "control id")
            if not 0 < ident <= 0xFFFF:
                raise Fail(f"{where}: control id {ident} outside 1..65535")
            if any(c["id"] == ident for c in record["controls"]):
                raise Fail(f"{where}: control id {ident} given twice in dialog {record['id']}")
        control = {"id": ident, "kind": kind, "flags": 0, "text": b"",
                   "row": max(record["row"], 0), "at": (-1, -1), "w": 0, "h": 0,
                   "name": None}
        rest = words[2:]
        if head in TEXT_KINDS:
            if not rest:
                raise Fail(f"{where}: {head} needs its text")
            control["text"] = encode(rest[0], where)
            rest = rest[1:]
        apply_options(control, rest, {"w": ("w", number), "h": ("h", number), "at": ("at", pair),
                                      "name": ("name", identifier)},
                      CONTROL_FLAGS, where, "control")
        if head != "hidden" and record["row"] < 0 and control["at"] == (-1, -1):
            raise Fail(f"{where}: control before the first 'row'")
        if control["name"]:
            self.name_control(record, control, where)
        record["controls"].append(control)

    def name_control(self, record, control, where):
        if control["id"] < 0:
            raise Fail(f"{where}: a control without id takes no name")
        if not record["name"]:
            raise Fail(f"{where}: control name {control['name']} in dialog {record['id']}, "
                       "which has no name")
        names = self.names.setdefault(record["name"], {})
        known = names.get(control["name"])
        if known and known[0] != control["id"]:
            raise Fail(f"{where}: {record['name']}.{control['name']} is {known[0]} "
                       f"in dialog {known[1]}")
        names[control["name"]] = (control["id"], record["id"])

    def menu_line(self, words, where):
        record = self.block[1]
        head = words[0]
        if head == "popup":
            if len(words) != 2:
                raise Fail(f"{where}: popup needs its text")
            record["items"].append((record["depth"], 1, 0, encode(words[1], where)))
            # Each top-level popup is a menu of its own (context menus share one
            # resource), so ids need only be unique inside it.
            if record["depth"] == 0:
                record["ids"] = set()
            record["depth"] += 1
        elif head == "end":
            if record["depth"] == 0:
                raise Fail(f"{where}: 'end' without popup")
            record["depth"] -= 1
        elif head == "separator":
            record["items"].append((record["depth"], 2, 0, b""))
        elif head == "item":
            if len(words) not in (3, 4):
                raise Fail(f"{where}: item needs an id and its text")
            ident = number(words[1], where, "item id")
            if len(words) == 4:
                self.name_command(ident, words[3], where)
            if ident in record["ids"]:
                raise Fail(f"{where}: item id {ident} given twice in menu {record['id']}")
            record["ids"].add(ident)
            record["items"].append((record["depth"], 0, ident, encode(words[2], where)))
        else:
            raise Fail(f"{where}: unknown menu line {head!r}")
        if head != "end" and record["depth"] == 0 and head != "popup":
            raise Fail(f"{where}: menu entries belong into a popup")

    def name_command(self, ident, option, where):
        key, _, name = option.partition("=")
        if key != "name" or not name:
            raise Fail(f"{where}: unknown option {option!r}")
        name = identifier(name, where)
        known = self.commands.get(name)
        if known and known[0] != ident:
            raise Fail(f"{where}: command {name} is {known[0]} at {known[1]}")
        self.commands.setdefault(name, (ident, where))

    def accel_line(self, words, where):
        record = self.block[1]
        if len(words) == 3:
            self.name_command(number(words[1], where, "command id"), words[2], where)
            words = words[:2]
        if len(words) != 2:
            raise Fail(f"{where}: key and command id expected")
        *mods, key = words[0].split("+")
        flags = 0
        for m in mods:
            bit = {"ALT": MOD_ALT, "CTRL": MOD_CTRL, "SHIFT": MOD_SHIFT}.get(m.upper())
            if bit is None:
                raise Fail(f"{where}: unknown modifier {m!r}")
            flags |= bit
        vk = virtual_key(key, where)
        if any(e[0] == flags and e[1] == vk for e in record["entries"]):
            raise Fail(f"{where}: key {words[0]} given twice")
        record["entries"].append((flags, vk, number(words[1], where, "command id")))

    def check(self):
        for d in self.dialogs.values():
            if not d["ended"]:
                raise Fail(f"dialog {d['id']}: no 'end'")
            # A missing menu would only show as a window without its menu bar.
            if d["menu"] and d["menu"] not in self.menus:
                raise Fail(f"dialog {d['id']}: menu {d['menu']} not defined")


def emit(compiler):
    out = [
        "// Generated from resources/ by gen_gui_resources.py; do not edit.",
        '#include "platform/gui/gui_resource_data.h"',
        "",
        "namespace vorlan {",
        "",
    ]
    dialogs = [compiler.dialogs[k] for k in sorted(compiler.dialogs)]
    for d in dialogs:
        out.append(f"static const DialogControlData kControls{d['id']}[] = {{")
        for c in d["controls"]:
            out.append(
                f"    {{{c['id']}, {c['kind']}, {c['flags']}, {c_literal(c['text'])}, "
                f"{c['row']}, {c['at'][0]}, {c['at'][1]}, {c['w']}, {c['h']}}},")
        if not d["controls"]:
            out.append("    {0, 0, 0, \"\", 0, -1, -1, 0, 0},")
        out.append("};")
    out.append("const DialogTemplateData kDialogTemplates[] = {")
    for d in dialogs:
        out.append(
            f"    {{{d['id']}, {c_literal(d['title'])}, {d['font']}, {d['size'][0]}, "
            f"{d['size'][1]}, {d['menu']}, kControls{d['id']}, {len(d['controls'])}}},")
    if not dialogs:
        out.append("    {0, \"\", 8, 0, 0, 0, nullptr, 0},")
    out += ["};", f"const int32_t kDialogTemplateCount = {len(dialogs)};", ""]

    menus = [compiler.menus[k] for k in sorted(compiler.menus)]
    for m in menus:
        out.append(f"static const MenuItemData kMenuItems{m['id']}[] = {{")
        for depth, kind, ident, text in m["items"]:
            out.append(f"    {{{depth}, {kind}, {ident}, {c_literal(text)}}},")
        if not m["items"]:
            out.append("    {0, 0, 0, \"\"},")
        out.append("};")
    out.append("const MenuData kMenus[] = {")
    for m in menus:
        out.append(f"    {{{m['id']}, kMenuItems{m['id']}, {len(m['items'])}}},")
    if not menus:
        out.append("    {0, nullptr, 0},")
    out += ["};", f"const int32_t kMenuCount = {len(menus)};", ""]

    out.append("const AcceleratorData kAccelerators[] = {")
    count = 0
    for ident in sorted(compiler.accels):
        for flags, vk, command in compiler.accels[ident]["entries"]:
            out.append(f"    {{{ident}, {flags}, {vk}, {command}}},")
            count += 1
    if not count:
        out.append("    {0, 0, 0, 0},")
    out += ["};", f"const int32_t kAcceleratorCount = {count};", "",
            "}  // namespace vorlan", ""]
    return "\n".join(out)


def emit_ids(compiler):
    # Sorted, and without titles or places, so that only a new, renamed or
    # renumbered name changes the text.
    out = [
        "// Generated from resources/dialogs/ by gen_gui_resources.py; do not edit.",
        "// Named control ids, one namespace per dialog scope.",
        "#pragma once",
        "#include <cstdint>",
        "",
        "namespace vorlan::dialog_ids {",
    ]
    for scope in sorted(compiler.names):
        out += ["", f"namespace {scope} {{"]
        for name, (ident, _) in sorted(compiler.names[scope].items()):
            out.append(f"inline constexpr int32_t k{name} = {ident};")
        out.append(f"}}  // namespace {scope}")
    out += ["", "}  // namespace vorlan::dialog_ids", ""]
    return "\n".join(out)


def emit_command_ids(compiler):
    out = [
        "// Generated from resources/menus/ by gen_gui_resources.py; do not edit.",
        "// Named command ids, the items' ids of the menus.",
        "#pragma once",
        "#include <cstdint>",
        "",
        "namespace vorlan::command_ids {",
        "",
    ]
    for name, (ident, _) in sorted(compiler.commands.items()):
        out.append(f"inline constexpr int32_t k{name} = {ident};")
    out += ["", "}  // namespace vorlan::command_ids", ""]
    return "\n".join(out)


def parse_files(paths):
    """The checked compiler state for the files; raises Fail on the first fault."""
    compiler = Compiler()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number_, raw in enumerate(f, 1):
                where = f"{path}:{number_}"
                words = tokens(raw, where)
                if words:
                    compiler.line(words, where)
        compiler.close_block(path)
    compiler.check()
    return compiler


def compile_files(paths):
    """The generated source for the files; raises Fail on the first fault."""
    return emit(parse_files(paths))


def compile_ids(paths):
    """The header of named control ids for the files."""
    return emit_ids(parse_files(paths))


def compile_command_ids(paths):
    """The header of named command ids for the files."""
    return emit_command_ids(parse_files(paths))


def main():
    args = sys.argv[1:]
    headers = {"--ids=": None, "--commands=": None}
    while len(args) > 1 and args[1].partition("=")[0] + "=" in headers:
        option = args.pop(1)
        key = option.partition("=")[0] + "="
        headers[key] = option[len(key):]
    if not args:
        sys.exit(__doc__)
    try:
        compiler = parse_files(args[1:])
    except Fail as e:
        sys.exit(str(e))
    write_if_changed(args[0], emit(compiler))
    for key, emit_header in (("--ids=", emit_ids), ("--commands=", emit_command_ids)):
        path = headers[key]
        if path:
            os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
            write_if_changed(path, emit_header(compiler))


if __name__ == "__main__":
    main()
