#!/usr/bin/env python3
"""Fails when the manual quotes a menu command that no menu of the program has.

The manual writes a menu path as **Menu > Item** (or **Menu > Sub > Item**); each
such path must be a path of popups and items in one of the menu files under
resources/menus/, with the mnemonic '&' and the key text after a tab left out.

    check_manual.py [source root]      (default: the folder above scripts/)
"""
import pathlib
import re
import sys

MENU_PATH = re.compile(r"\*\*([A-Z0-9][^*\n]*? > [^*\n]+?)\*\*")
POPUP = re.compile(r'^\s*popup\s+"([^"]*)"')
ITEM = re.compile(r'^\s*item\s+\d+\s+"([^"]*)"')
# Popups whose items the program adds while it runs, with what adds them.
RUNTIME_POPUPS = {
    ("Tools", "Plug-ins"): "the plug-ins' menu hooks",
}


def plain(text):
    return text.split("\\t")[0].replace("&", "").strip()


def menu_paths(menus):
    """Every path of popups ending in a popup or an item, as tuples of texts."""
    paths = set()
    for path in sorted(menus.glob("*.txt")):
        if path.name == "test_menus.txt":  # menus of the tests only
            continue
        stack = []
        for line in path.read_text(encoding="latin-1").splitlines():
            if line.strip().startswith("menu "):
                stack = []
            elif m := POPUP.match(line):
                stack.append(plain(m.group(1)))
                paths.add(tuple(stack))
            elif m := ITEM.match(line):
                paths.add(tuple(stack + [plain(m.group(1))]))
            elif line.strip() == "end" and stack:
                stack.pop()
    return paths


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    known = menu_paths(root / "resources" / "menus")
    # A path may start below the menu bar (a context menu's own popups).
    suffixes = {p[i:] for p in known for i in range(len(p))}
    failures = []
    for page in sorted((root / "docs" / "manual").glob("*.md")):
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            for m in MENU_PATH.finditer(line):
                quoted = tuple(part.strip() for part in m.group(1).split(" > "))
                if quoted not in suffixes and quoted[:-1] not in RUNTIME_POPUPS:
                    failures.append(f"{page.relative_to(root)}:{number}: no menu has {' > '.join(quoted)}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
