#!/usr/bin/env python3
"""Refuses a static library that needs a symbol which only a library it does
not stand on defines: a call declared by hand into a library above (or
beside) it, which links only because the program links both.

Reads the list the build writes (cmake/BrevFloorSymbols.cmake): one line per
library, tab-separated: its name, its kind (STATIC, SHARED, MODULE), its file,
and the names of the in-tree libraries it stands on through its links. A shared
library is read for what it needs too: its link leaves a symbol open that the
program loading it would supply. Symbols that no library of the tree defines
(the system's, outside packages') are left alone.
"""
import subprocess
import sys


def symbols(path, kind):
    """The global symbols a library defines and those it leaves undefined (a
    shared library: those it exports and those it needs from the libraries
    loaded with it, which its link may leave open)."""
    dynamic = ["--dynamic"] if kind != "STATIC" else []
    out = subprocess.run(["nm", "--format=posix", *dynamic, path], check=True,
                         capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        # Member headers ("lib.a[x.o]:") and local symbols are passed over.
        if len(fields) < 2 or fields[0].endswith(":"):
            continue
        # A shared library's symbols carry their version ("name@@V1", "name@V1").
        name, kind = fields[0].split("@", 1)[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind.isupper() or kind in "ui":  # global definitions, weak ones too
            defined.add(name)
    return defined, undefined - defined


def main(manifest):
    libraries = {}
    with open(manifest) as listing:
        for line in listing:
            name, kind, path, below = (line.rstrip("\n").split("\t") + [""])[:4]
            libraries[name] = (kind, path, set(below.split()))
    defined, needed = {}, {}
    for name, (kind, path, _) in libraries.items():
        defined[name], needed[name] = symbols(path, kind)
    definers = {}
    for name, names in defined.items():
        for symbol in names:
            definers.setdefault(symbol, set()).add(name)
    faults = []
    for name, (_, _, below) in sorted(libraries.items()):
        for symbol in sorted(needed[name]):
            where = definers.get(symbol)
            if where and not where & below:
                faults.append(f"{name} needs {symbol}, defined only in {', '.join(sorted(where))}, "
                              "which it does not link")
    if faults:
        demangled = subprocess.run(["c++filt"], input="\n".join(faults), capture_output=True,
                                   text=True).stdout or "\n".join(faults)
        print("A library calls one it does not stand on:\n  " + demangled.strip().replace("\n", "\n  "),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
