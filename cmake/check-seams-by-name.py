#!/usr/bin/env python3
"""Refuses a call bound by name between the tree's own libraries: a lookup
in the process's global scope (RTLD_DEFAULT, RTLD_NEXT, or dlsym of a null
handle) or through a handle to the program itself (dlopen of a null name).
Such a call is seen by no link and no floor check, and finds nothing, in
silence, when its library is not loaded: a library calls another by linking
it, or is handed the call.

Loading a module from its file and taking its entries from the handle that
load gave (the engine's outside modules, the viewer's plug-in) is loading a
library, not a seam, and is not looked for. What stands outside the rule is
ALLOWED below, each with its reason; an entry that no longer names one fails
too.

    check-seams-by-name.py ROOT [--allow-none]

Every C and C++ source and header below ROOT is read with its comments and
texts taken out; build folders and .git are passed over. --allow-none reads
ROOT with nothing allowed (the check's own fixture trees).
"""
import os
import re
import sys

SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inc")

# path (from ROOT) -> why it may look up by name what it did not load.
ALLOWED = {
    "engine/frame/outside_library.cpp":
        "the engine's handle that an outside module is given when it starts, from which the module takes the "
        "engine's exports by name as the module interface has it; the program itself only where the engine is "
        "linked into a program whole (tests, tools) rather than loaded as libombrel.so",
    "pdfmodule/tests/highlight_xml_test.cpp":
        "the test program is the PDF module's host (fake_engine.h) and hands the module its own handle, as the "
        "engine hands its own",
    "pdfmodule/tests/viewer_test.cpp":
        "the test program is the PDF module's host (fake_engine.h) and hands the module its own handle, as the "
        "engine hands its own",
}

NULL_HANDLE = r"(?:nullptr|NULL|0|\(\s*void\s*\*\s*\)\s*0)"
SEAMS = [
    (re.compile(r"\bRTLD_(?:DEFAULT|NEXT)\b"), "a lookup in the global scope"),
    (re.compile(r"\bdl(?:v)?sym\s*\(\s*" + NULL_HANDLE + r"\s*,"), "a lookup with a null handle"),
    (re.compile(r"\bdlopen\s*\(\s*" + NULL_HANDLE + r"\s*,"), "a handle to the program itself"),
]

# Comments, string and character literals (raw strings among them), so that
# what a comment or a message says is not taken for code.
CODE_NOISE = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]{0,16})\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)


def code_of(text):
    """The text with its comments and literals blanked, lines kept."""
    return CODE_NOISE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def sources(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders if s != ".git" and not s.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def seams_in(path):
    """[(line, what)] of each lookup by name in the file."""
    with open(path, encoding="utf-8", errors="replace") as source:
        code = code_of(source.read())
    found = []
    for pattern, what in SEAMS:
        for match in pattern.finditer(code):
            found.append((code.count("\n", 0, match.start()) + 1, what))
    return sorted(found)


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--allow-none"):
        raise SystemExit(__doc__)
    root = argv[1]
    allowed = {} if len(argv) == 3 else ALLOWED
    refused, used = [], set()
    for relative, path in sources(root):
        found = seams_in(path)
        if not found:
            continue
        if relative in allowed:
            used.add(relative)
            continue
        refused += [f"  {relative}:{line}: {what}" for line, what in found]
    stale = [f"  {relative}: allowed, but it looks nothing up by name" for relative in sorted(set(allowed) - used)]
    if refused:
        print("A call is bound by name between libraries of the tree (link the library, or hand the call in):")
        print("\n".join(refused))
    if stale:
        print("An entry of check-seams-by-name.py's ALLOWED names no lookup by name:")
        print("\n".join(stale))
    return 1 if refused or stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
