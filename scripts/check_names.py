#!/usr/bin/env python3
"""Fails on two kinds of code that the map of the code (docs/README.md) rules out.

1. Bare type numbers: an object, track, sequence, key or tag type id written as a
   number in code outside its id header (scene/object_type_ids.h,
   scene/tags/tag_type_ids.h, scene/tracks/track_type_ids.h) and outside tests.
   Comments and strings may name numbers. A constant that names one private id
   of its own (`constexpr int32_t kScratchTag = 5110;`) is a name, not a bare
   number.
2. Hook-like globals: a variable at file scope that holds a function to call
   (a function pointer, an alias of one, std::function) outside the forms of
   platform/os/hook.h, except those ALLOWED_GLOBALS names with the reason.

    check_names.py [source root]      (default: the folder above scripts/)
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".cpp"}
ID_HEADERS = {
    "scene/object_type_ids.h",
    "scene/tags/tag_type_ids.h",
    "scene/tracks/track_type_ids.h",
}
# Objects 5100-5129, tracks 5201-5227, their sequences (+100) and keys (+200),
# tags 5600-5659.
TYPE_NUMBER = re.compile(r"(?<![\w.])(51[0-2]\d|5[234][0-2]\d|56[0-5]\d)(?![\w.])")
NAMED_CONSTANT = re.compile(r"^\s*(inline\s+)?constexpr\s+[\w:]+\s+k\w+\s*=\s*\d+\s*;")

# Globals that hold a function and are not a Hook, with the reason they may.
ALLOWED_GLOBALS = {
    # The script stop poll and run hook are the calling thread's own: each
    # thread that runs scripts installs its answer, which a process-wide Hook
    # cannot hold.
    ("script/script_stop.cpp", "t_poll"),
    ("script/script_stop.cpp", "t_runHook"),
    # The wait pump a poller replaced, kept to put back when the last poller
    # goes: a saved value, set and read on the interface thread only.
    ("platform/gui/key_state.cpp", "pumpBefore"),
}

FUNCTION_ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*[^;]*\(\s*\*\s*\)\s*\(")
TYPEDEF_ALIAS = re.compile(r"\btypedef\s+[^;]*\(\s*\*\s*(\w+)\s*\)\s*\(")
RAW_POINTER_GLOBAL = re.compile(r"^(?:static\s+|thread_local\s+|inline\s+)*[\w:<>]+\s*\(\s*\*\s*([\w:]+)\s*\)\s*\(")
STD_FUNCTION_GLOBAL = re.compile(r"^(?:static\s+|thread_local\s+|inline\s+)*std::function<.*>\s+([\w:]+)\s*[;={]")


def is_test(relative):
    name = relative.name
    return (name.endswith("_test.cpp") or name.endswith("_test.h") or "test_support" in name
            or "_test_" in name)


def strip_comments_and_strings(text):
    """The code with comments, string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            j = text.find("(", i)
            delimiter = ")" + text[i + 2:j] + '"'
            k = text.find(delimiter, j)
            k = n if k < 0 else k + len(delimiter)
            out.append('""' + "\n" * text.count("\n", i, k))
            i = k
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources(src):
    for path in sorted(src.rglob("*")):
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            relative = path.relative_to(src)
            yield relative, strip_comments_and_strings(path.read_text(encoding="utf-8", errors="replace"))


def function_aliases(files):
    names = set()
    for _, code in files:
        names.update(FUNCTION_ALIAS.findall(code))
        names.update(TYPEDEF_ALIAS.findall(code))
    return names


def bare_numbers(files):
    for relative, code in files:
        if str(relative) in ID_HEADERS or is_test(relative):
            continue
        for number, line in enumerate(code.splitlines(), 1):
            if NAMED_CONSTANT.match(line):
                continue
            for match in TYPE_NUMBER.finditer(line):
                yield f"src/{relative}:{number}: bare type number {match.group(1)}; use its name"


def hook_like_globals(files, aliases):
    alias_global = None
    if aliases:
        alias_global = re.compile(r"^(?:static\s+|thread_local\s+|inline\s+|constinit\s+)*(?:std::atomic<\s*)?(?:"
                                  + "|".join(sorted(aliases)) + r")\s*>?\s+([\w:]+)\s*[;={]")
    for relative, code in files:
        if str(relative) == "platform/os/hook.h" or is_test(relative):
            continue
        for number, line in enumerate(code.splitlines(), 1):
            for pattern in (alias_global, RAW_POINTER_GLOBAL, STD_FUNCTION_GLOBAL):
                match = pattern.match(line) if pattern else None
                if match and (str(relative), match.group(1)) not in ALLOWED_GLOBALS:
                    yield (f"src/{relative}:{number}: global {match.group(1)} holds a function; "
                           "make it a Hook (platform/os/hook.h) or name it in ALLOWED_GLOBALS with the reason")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    files = list(sources(root / "src"))
    problems = list(bare_numbers(files)) + list(hook_like_globals(files, function_aliases(files)))
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"{len(files)} files: no bare type numbers, no hook-like globals")


if __name__ == "__main__":
    main()
