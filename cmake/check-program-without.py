#!/usr/bin/env python3
"""Refuses a program that carries code of libraries it must do without: its
link took a member of one of them, or an object (its own, or a member of
another library) that defines a function or object one of them defines for
good (of its sources, not a weak copy of an inline function or template that
any user may hold), whether as its own, as a weak (inline) copy, or as a
copy local to the object (static, or in an unnamed namespace: compared by
its name as written, without the unnamed namespace or the compiler's clone
suffixes).

What the link took is the linker's own account of it, its map: the objects
and archive members it read. Those are read for their symbols as they were
before the link, so that a program linked with -s, or code built with hidden
visibility (local once linked), counts the same.

    check-program-without.py FACTS PROGRAM MAP LINK_FOLDER LIBRARY...

MAP is the program's link map, whose relative paths are the link's, run in
LINK_FOLDER; the LIBRARY names are targets of FACTS (cmake/target_facts.py).
"""
import os
import re
import sys

import object_symbols
import target_facts

# "lib.a(member.o)" and a plain "x.o", however the linker lays its map out
# (not a pattern of its script: "*crtbegin?.o").
MEMBER = re.compile(r"(?:^|\s)([^\s()*?]+\.a)\(([^()\s]+)\)", re.MULTILINE)
OBJECT = re.compile(r"(?:^|\s)([^\s()*?]+\.o)(?=$|\s|:\()", re.MULTILINE)


def linked_inputs(map_path, link_folder):
    """{(file, member)} the link took: each object (member None) and each
    archive member."""
    with open(map_path, encoding="utf-8", errors="replace") as listing:
        text = listing.read()
    inputs = {(target_facts.normal(path, link_folder), member) for path, member in MEMBER.findall(text)}
    inputs |= {(target_facts.normal(path, link_folder), None) for path in OBJECT.findall(text)}
    missing = sorted({path for path, _ in inputs if not os.path.exists(path)})
    if missing:
        raise SystemExit(f"{map_path}: the link map names inputs that are not there: " + ", ".join(missing[:5]))
    if not inputs:
        raise SystemExit(f"{map_path}: the link map names no input")
    return inputs


# What the compiler adds to a local copy's name: "[clone .constprop.0]" once
# demangled, ".isra.0" and its like on a C name.
CLONE = re.compile(r"( \[clone [^\]]*\])+$|(\.(constprop|isra|part|cold|lto_priv)(\.\d+)?)+$")


def written_names(names):
    """{name: the name as its source writes it}: demangled, the unnamed
    namespace and the compiler's clone suffixes taken out."""
    names = sorted(names)
    return {name: CLONE.sub("", shown).replace("(anonymous namespace)::", "")
            for name, shown in zip(names, object_symbols.demangled(names))}


def main(facts, program, map_path, link_folder, names):
    targets = target_facts.load_facts(facts)
    libraries = [targets[name] for name in names]
    inputs = linked_inputs(map_path, link_folder)
    tables = object_symbols.symbol_tables([path for path, _ in inputs]
                                          + [obj for library in libraries for obj in library.objects])
    local_names = written_names(set().union(*(tables.get(item, object_symbols.Symbols()).local for item in inputs)))
    faults = []
    for library in libraries:
        theirs = set().union(*(tables.get((obj, None), object_symbols.Symbols()).strong
                               for obj in library.objects))
        theirs_written = set(written_names(theirs).values())
        for path, member in sorted(inputs, key=lambda item: (item[0], item[1] or "")):
            symbols = tables.get((path, member), object_symbols.Symbols())
            shared = (symbols.strong | symbols.weak) & theirs
            shared |= {name for name in symbols.local if local_names[name] in theirs_written}
            if shared or (member and path == library.file):
                names_shown = object_symbols.demangled(sorted(shared)[:3]) if shared else ["a member of it"]
                where = f"{os.path.basename(path)}({member})" if member else os.path.basename(path)
                faults.append(f"{library.name} (through {where}: {'; '.join(names_shown)})")
    if faults:
        print(f"{program} carries code of libraries it must do without:\n  " + "\n  ".join(faults),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]))
