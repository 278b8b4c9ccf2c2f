#!/usr/bin/env python3
"""Refuses an include that climbs out of its folder ("../") in the product's
sources: a header is found through the include roots that a library links in,
which is how the build keeps each floor from reaching the one above it, and a
relative path walks around them. Tests (folders named tests) may reach their
neighbours' fixtures so.

    check-relative-includes.py FOLDER...
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}
CLIMBING_INCLUDE = re.compile(r'^\s*#\s*include\s*"\.\./')


def climbing_includes(folder):
    root = pathlib.Path(folder)
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or "tests" in path.relative_to(root).parts or not path.is_file():
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                if CLIMBING_INCLUDE.match(line):
                    yield f"{path}:{number}: {line.strip()}"


def main(folders):
    faults = [fault for folder in folders for fault in climbing_includes(folder)]
    if faults:
        print("Include product headers by their include root, not by a path that climbs out of the folder:\n  "
              + "\n  ".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
