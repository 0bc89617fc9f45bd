#!/usr/bin/env python3
"""Fails when a file under src/<lib>/ includes a header of a library that <lib>
may not use.

The allowed links are the DEPS of each src/<lib>/CMakeLists.txt
(`vorlan_subsystem(NAME <lib> DEPS vorlan_<lower> ...)`), followed transitively.
Library sources and their tests are held to the same chain: a test that needs a
higher library belongs to that library's tests. The linker alone would not catch
a header-only use of a library above.

    check_layers.py [source root]      (default: the folder above scripts/)
"""
import pathlib
import re
import sys

SUBSYSTEM = re.compile(r"vorlan_subsystem\s*\((.*?)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}


def read_deps(src):
    """{library: set of libraries it links directly} for every src/<lib>/CMakeLists.txt."""
    deps = {}
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        match = SUBSYSTEM.search(cmake.read_text())
        if not match:
            continue
        words = match.group(1).split()
        name = words[words.index("NAME") + 1]
        if name != cmake.parent.name:
            sys.exit(f"{cmake}: NAME {name} differs from its folder")
        direct = set()
        if "DEPS" in words:
            for word in words[words.index("DEPS") + 1:]:
                if word.startswith("vorlan_"):
                    direct.add(word[len("vorlan_"):])
        deps[name] = direct
    return deps


def allowed_libraries(deps):
    """{library: itself and everything it reaches through DEPS}."""
    allowed = {}

    def reach(lib, path):
        if lib in allowed:
            return allowed[lib]
        if lib in path:
            sys.exit("DEPS form a cycle: " + " -> ".join(path + [lib]))
        result = {lib}
        for lower in deps.get(lib, ()):
            result |= reach(lower, path + [lib])
        allowed[lib] = result
        return result

    for lib in deps:
        reach(lib, [])
    return allowed


def violations(src, deps, allowed):
    for lib in sorted(deps):
        for path in sorted((src / lib).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1).split("/", 1)[0]
                if "/" in match.group(1) and target in deps and target not in allowed[lib]:
                    yield path.relative_to(src.parent), number, lib, match.group(1)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    src = root / "src"
    deps = read_deps(src)
    if not deps:
        sys.exit(f"no vorlan_subsystem found below {src}")
    allowed = allowed_libraries(deps)
    found = 0
    for path, number, lib, header in violations(src, deps, allowed):
        below = ", ".join(sorted((allowed[lib] - {lib}) & deps.keys())) or "none"
        print(f"{path}:{number}: {lib} may not include \"{header}\" (it may use: {below})")
        found += 1
    if found:
        print(f"{found} include(s) against the library chain")
        return 1
    print(f"{len(deps)} libraries, no include against the library chain")
    return 0


if __name__ == "__main__":
    sys.exit(main())
