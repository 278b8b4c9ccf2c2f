#!/usr/bin/env python3
"""Refuses a compile that read a file it may not: a product compile that read
a file of the tree lying in none of its include folders nor among its own
sources (an include that climbs out of its folder, "../x.h", however it is
written: behind a comment, through a macro, split over lines, in a file the
source includes), and any compile that read a file of a floor its target's
floor does not stand on (cmake/floors.txt): a header of a library above, or
a source of one compiled into a library below. The include roots a library
links in are how the build keeps each floor from reaching the one above it;
these are the ways around them.

What a compile read is the compiler's own account of it: the dependency list
it wrote beside the object (a Makefile build keeps it as OBJECT.d), or the
one Ninja took from it into its log (.ninja_deps). Each file is judged as it
was found and as it is: its links resolved (a linked header, a linked folder
outside the tree), and a file the build wrote taken for the source file it
copies byte for byte. A file read lies where it may when it lies in an
include folder of the compile (-I, -isystem, -iquote, -idirafter), in a
folder of its target's own sources (a header beside its source), in the
compiled file's own folder (a batch of sources, the moc output), in the
folder of a source its unity batch compiles (one a linked library gives it),
or outside the tree. Test programs may reach their neighbours' fixtures so;
test code of a floor that is not sealed may read any floor.

Only the compiles done since the last passing run are read again, unless the
compile commands, the targets' facts, the floors or this check changed since.

    check-compile-reads.py --floors TABLE --facts FILE --compile-commands FILE
        --roots SOURCE_ROOT BUILD_ROOT --stamp FILE [--ninja-deps FILE]
"""
import argparse
import hashlib
import os
import struct
import sys

import floors
import target_facts

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")


def read_ninja_deps(path):
    """Ninja's log of what each output read (format 4): output -> files."""
    with open(path, "rb") as log:
        data = log.read()
    if data[:12] != b"# ninjadeps\n" or struct.unpack_from("<i", data, 12)[0] != 4:
        raise SystemExit(f"{path}: not a Ninja dependency log this check can read (format 4)")
    names, deps, at = [], {}, 16
    while at + 4 <= len(data):
        size, = struct.unpack_from("<I", data, at)
        at += 4
        is_deps, size = size >> 31, size & 0x7FFFFFFF
        if at + size > len(data):
            break  # a record Ninja is still writing
        if is_deps:
            output, = struct.unpack_from("<i", data, at)
            # The output's id, its mtime (8 bytes), then the ids of what it read.
            deps[output] = struct.unpack_from(f"<{(size - 12) // 4}i", data, at + 12)
        else:
            checksum, = struct.unpack_from("<I", data, at + size - 4)
            if checksum != ~len(names) & 0xFFFFFFFF:
                break
            names.append(data[at:at + size - 4].rstrip(b"\0").decode("utf-8", "replace"))
        at += size
    return {names[output]: [names[i] for i in ids] for output, ids in deps.items()}


def read_depfile(path):
    """The files a Makefile-style dependency list names for its first target."""
    with open(path, encoding="utf-8", errors="replace") as depfile:
        text = depfile.read().replace("\\\n", " ")
    rule = text.split("\n", 1)[0]
    words, word, escaped = [], "", False
    for char in rule.partition(":")[2] + " ":
        if escaped:
            word, escaped = word + char, False
        elif char == "\\":
            escaped = True
        elif not char.isspace():
            word += char
        elif word:
            words.append(word)
            word = ""
    return words


def batch_sources(compiled, build_root):
    """The sources a batch file that CMake wrote for a unity build includes:
    those of its target and those the libraries it links give it to compile
    (a library's INTERFACE_SOURCES), which its own SOURCES do not list. Any
    other compiled file is no batch and names none."""
    if not (target_facts.lies_in(compiled, build_root) and os.path.basename(compiled).startswith("unity_")):
        return []
    with open(compiled, encoding="utf-8", errors="replace") as batch:
        return [target_facts.normal(line[len('#include "'):-1]) for line in batch.read().splitlines()
                if line.startswith('#include "/') and line.endswith('"')]


def misplaced(compile_, read, roots, tree):
    """The files of the tree that the compile read from where it may not,
    each with the source whose reading brought it in (a batch of sources
    reads them one after another, each source before what it includes) and
    why it may not."""
    target = compile_.target
    allowed = compile_.include_folders + target.source_folders + [os.path.dirname(compile_.source)]
    allowed += [os.path.dirname(source) for source in batch_sources(compile_.source, roots[1])]
    allowed += [os.path.realpath(folder) for folder in allowed]
    floors_allowed = None
    if not target.test or tree.floors[target.floor].sealed:
        floors_allowed = tree.allowed(target.floor)
    source = compile_.source
    for path in read:
        lexical = target_facts.normal(path, compile_.directory)
        found = os.path.exists(lexical)
        real = os.path.realpath(lexical) if found else lexical
        if not target_facts.in_tree(real, roots):
            continue
        if lexical.endswith(SOURCE_SUFFIXES):
            source = lexical
        if not found:
            # Its words name no file: the compiler went up out of a linked
            # folder (an include root's link) to where the path led it.
            yield source, os.path.join(compile_.directory, path), " (up out of a linked folder)", None
            continue
        if target.test != "program" and not any(target_facts.lies_in(lexical, folder)
                                                 or target_facts.lies_in(real, folder) for folder in allowed):
            yield source, lexical, "", None
        if floors_allowed is not None:
            original = tree.copied_from(real)
            floor = tree.floor_of(original)
            if floor and floor not in floors_allowed:
                yield source, lexical, (real, original), floor


def digest(inputs):
    """What the rule and the compiles it reads are, as one digest."""
    digest_ = hashlib.sha256()
    for path in inputs:
        with open(path, "rb") as read:
            digest_.update(read.read())
    return digest_.hexdigest()


def last_pass(stamp, inputs_digest):
    """The time after which compiles are read again: the last passing run's,
    or none (read them all) when the rule or the compile commands changed
    since (CMake writes the compile commands anew each time it generates:
    their contents tell)."""
    try:
        with open(stamp + ".inputs", encoding="utf-8") as last:
            if last.read() == inputs_digest:
                return os.path.getmtime(stamp)
    except OSError:
        pass
    return None


def main():
    def shown(path):
        return os.path.relpath(path, roots[0]) if target_facts.lies_in(path, roots[0]) else path

    parser = argparse.ArgumentParser()
    parser.add_argument("--floors", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--roots", nargs=2, required=True)
    parser.add_argument("--stamp", required=True)
    parser.add_argument("--ninja-deps")
    args = parser.parse_args()
    roots = [target_facts.normal(root) for root in args.roots]
    inputs_digest = digest([args.floors, args.facts, args.compile_commands, __file__, target_facts.__file__,
                            floors.__file__])
    since = last_pass(args.stamp, inputs_digest)
    targets = target_facts.load_facts(args.facts)
    tree = floors.Tree(args.floors, *roots, targets)
    ninja_deps = None
    if args.ninja_deps:
        build_root = os.path.dirname(target_facts.normal(args.ninja_deps))
        ninja_deps = {target_facts.normal(output, build_root): read
                      for output, read in read_ninja_deps(args.ninja_deps).items()}
    checked = {name: target for name, target in targets.items() if target.floor}
    compiles = [compile_ for compile_ in target_facts.compiles(args.compile_commands, targets)
                if compile_.target.name in checked]
    told = {compile_.object for compile_ in compiles}
    above = []
    faults = [f"{target.name}: no compile command for {obj}" for target in checked.values()
              for obj in target.objects if obj not in told and os.path.exists(obj)]
    for compile_ in compiles:
        target = compile_.target
        if not os.path.exists(compile_.object) or (since is not None and os.path.getmtime(compile_.object) <= since):
            continue
        if ninja_deps is not None:
            read = ninja_deps.get(compile_.object)
        else:
            read = read_depfile(compile_.object + ".d") if os.path.exists(compile_.object + ".d") else None
        if read is None:
            faults.append(f"{target.name}: no record of what {compile_.source} read; build it again")
            continue
        for source, path, note, floor in misplaced(compile_, read, roots, tree):
            if floor:
                real, original = note
                found = "" if real == path else f", which is {shown(real)}"
                copied = "" if original == real else f", a copy of {shown(original)}"
                reads = "is compiled" if path == source else f"reads {shown(path)}{found}{copied}"
                above.append(f"{target.name} ({target.floor}): {shown(source)} {reads}, of {floor}")
            else:
                faults.append(f"{target.name}: {shown(source)} reads {shown(path)}{note}")
    if faults:
        print("A compile read a file of the tree outside its include folders and its own sources "
              "(an include that climbs out of its folder):\n  " + "\n  ".join(sorted(set(faults))),
              file=sys.stderr)
    if above:
        print(f"A compile read a file of a floor its target's does not stand on ({args.floors}):\n  "
              + "\n  ".join(sorted(set(above))), file=sys.stderr)
    if faults or above:
        return 1
    with open(args.stamp + ".inputs", "w", encoding="utf-8") as last:
        last.write(inputs_digest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
