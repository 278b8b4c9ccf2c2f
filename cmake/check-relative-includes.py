#!/usr/bin/env python3
"""Refuses an include that climbs out of its folder (a ".." in its path, in
quotes or in angle brackets: "../x.h", "./../x.h", <../x.h>) in the product's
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
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]*)"|<([^>]*)>)')


def climbs(line):
    """Whether the line includes through a path with a ".." step."""
    match = INCLUDE.match(line)
    path = match and (match.group(1) if match.group(1) is not None else match.group(2))
    return bool(path) and ".." in re.split(r"[/\\]", path)


def climbing_includes(folder):
    root = pathlib.Path(folder)
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or "tests" in path.relative_to(root).parts or not path.is_file():
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                if climbs(line):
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
