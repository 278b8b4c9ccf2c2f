#!/usr/bin/env python3
"""Refuses a program that carries code of libraries it must do without: a
symbol that one of them defines (a function or object of its own sources,
not a weak copy of an inline function or template that any user may hold)
found defined in the program means the link pulled that library's code in.

    check-program-without.py PROGRAM LIBRARY...
"""
import subprocess
import sys

# nm's letters for a strong global definition: code, data, read-only data, BSS.
STRONG = set("TDRBG")


def strong_definitions(path):
    out = subprocess.run(["nm", "--format=posix", "--defined-only", path], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        fields = line.split()
        # Member headers ("lib.a[x.o]:") are passed over.
        if len(fields) >= 2 and not fields[0].endswith(":") and fields[1] in STRONG:
            names.add(fields[0])
    return names


def main(program, libraries):
    carried = strong_definitions(program)
    faults = []
    for library in libraries:
        found = sorted(strong_definitions(library) & carried)
        if found:
            demangled = subprocess.run(["c++filt"], input="\n".join(found[:5]), capture_output=True,
                                       text=True).stdout or "\n".join(found[:5])
            faults.append(f"{library} ({len(found)} symbols, among them: "
                          + "; ".join(demangled.strip().splitlines()) + ")")
    if faults:
        print(f"{program} carries code of a library it must do without:\n  " + "\n  ".join(faults),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
